#pragma once
// The local coupon tables ARQECF (one row per coupon built, ID_ECF given by the table) and
// ARQECFITENS (its items), in a database file of the program's own in the home's QK folder,
// reached through the database layer like any other database.
#include <filesystem>
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"

namespace talvex::tools {

inline constexpr const char* kPastaQK = "QK";
inline constexpr const char* kBancoQK = "QK";  // the component's database name; the file is QK/QK.db

// The file of the local tables in a home folder.
std::filesystem::path ArquivoQK(const std::filesystem::path& home);

// Opens the component on that file when it is closed (file and folder made when missing) and
// makes the two tables when they are not there.
void AbreTabelasECF(db::Database& qk, db::Query& q, const std::filesystem::path& home);

// A coupon row for the order (STATUS empty); returns its ID_ECF.
long long GravaCupomLocal(db::Query& q, rtl::TDateTime data, const std::string& empresa, const std::string& pedido);
void GravaItemLocal(db::Query& q, long long id, int sequencia, const std::string& produto, const std::string& cor,
                    const std::string& tamanho, double quantidade, double valorUnit);
// The coupon of ID_ECF and its items.
void ApagaCupomLocal(db::Query& q, long long id);
// Every coupon of the order, with its items.
void ApagaCuponsDoPedido(db::Query& q, const std::string& empresa, const std::string& pedido);

}  // namespace talvex::tools
