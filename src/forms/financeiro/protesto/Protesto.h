#pragma once
// The tab "Protesto": the open receivable documents of the company that fell due in a period, one
// line per document, marked by the operator; the printed list of the marked ones and the
// remittance file for the protest notaries.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/db/Database.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/report/Relatorio.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"

namespace talvex::tools {

// Serie, Parcela, nrdocumento, cliente, Nomecliente, Dataemissao, datevencimento, valortitulo,
// valorpago, praca, documento, cpf, endereco, cep, cidade, uf, bairro, localcobranca,
// nomelocalcobranca, SEL.
std::unique_ptr<db::MemTable> NovaTabelaDocProtesto();

struct ContextoProtesto {
    db::Database& DatabaseBDQuorvel;  // the official database
    db::Query& QueryPesquisa;
    db::MemTable& SQLMemTableDocProtesto;
    vcl::Edit& EditDataInicialPro;
    vcl::Edit& EditDataFinalPro;
    vcl::Edit& EditLocalcobranca;
    vcl::Edit& EditPortador;
    vcl::Edit& EditNomePortador;
    vcl::Edit& EditAgenciaCodCedente;
    vcl::ProgressBar& ProgressBarProtesto;
    vcl::Dialogs& Dialogos;
    std::string SisCodEmpresa;
    std::string DirSql;
    std::filesystem::path PastaPrograma;  // the remittance files go to its "Protesto"
};

// "Filtrar": the list made anew from the official database. Documents without a collection place
// stay in it when a place is left out.
void BitBtnFiltrarprotestoClick(ContextoProtesto& c);

// "Impr.": the marked documents printed (the previewer in the window, a PDF file without one).
void BitBtn14Click(ContextoProtesto& c);
report::Relatorio RelatorioProtesto();

// "Gerar": the remittance file of the marked documents. A document that cannot be written is
// named in a message and left out; the remittance number is taken, and the counter moves, only
// once the file stands whole under its name. A CEP or CPF kept as a number is written back to its
// width.
void BitBtnGerarArqProtestoClick(ContextoProtesto& c);

}  // namespace talvex::tools
