// talvexcupom: sample coupon files for a company of an embedded official database, written by the
// coupon format's own writer. Half of the sales are orders the database holds (normal files under
// their numbers, with their items when the database has items, their customer and date); the
// others are sales it does not hold, normal and virtual, under numbers past its last order. Files
// carry accented descriptions and names, several items each, with and without coupon numbers
// (six and four digits), every condition marker, cash and other payment forms. Each file's
// modification time is its sale's date. The same seed writes the same bytes.
//
//   talvexcupom --banco OFICIAL.db --pasta DIR [--empresa 001] [--vendas N] [--seed S]
//               [--hoje yyyy-mm-dd]
//
// Prints one line per file: its name, then "oficial" or "nova".
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "forms/cupom/arquivo/EscritaCupom.h"
#include "platform/arquivo/Gravacao.h"
#include "platform/db/embedded/EmbeddedConnection.h"
#include "platform/rtl/FormatFloat.h"
#include "programs/Argumentos.h"

namespace {

namespace fs = std::filesystem;
using talvex::cupom::ItemCupom;
using talvex::cupom::VendaCupom;

// The same numbers on every platform: the engine's output is fixed by the standard, and the
// ranges are taken from it without a library distribution.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : g_(seed) {}
    // Reduces one engine draw by modulo into the inclusive range [lo, hi]. When hi <= lo it
    // returns lo without drawing, so a one-element range does not advance the sequence.
    long range(long lo, long hi) { return hi <= lo ? lo : lo + static_cast<long>(g_() % static_cast<std::uint64_t>(hi - lo + 1)); }
    template <class C>
    const auto& pick(const C& c) {
        // Each pick from two or more elements consumes one draw, so the order of picks in Executa
        // fixes the output for a given seed.
        return c[static_cast<std::size_t>(range(0, static_cast<long>(std::size(c)) - 1))];
    }

private:
    std::mt19937_64 g_;
};

// Command-line values. The defaults are company "001", 12 sales and seed 1.
struct Opcoes {
    fs::path banco, pasta;
    std::string empresa = "001";
    long vendas = 12;
    std::uint64_t semente = 1;
    std::string hoje;  // yyyy-mm-dd; today when empty
};

struct Produto {
    std::string codigo, descricao;
};

struct Pedido {
    std::string numero, cliente, data;
};

using Linhas = std::vector<std::vector<talvex::db::Value>>;

// Copies every row as a vector of values in column order. The :EMPRESA binding is passed only when
// the statement text contains it, so statements without the parameter run unbound. A null result
// set gives no rows.
Linhas Consulta(talvex::db::Connection& c, const std::string& sql, const std::string& empresa) {
    const talvex::db::Binding b[] = {{"EMPRESA", talvex::db::Value(empresa)}};
    Linhas linhas;
    auto rs = c.execute(sql, sql.find(":EMPRESA") == std::string::npos ? std::span<const talvex::db::Binding>{}
                                                                          : std::span<const talvex::db::Binding>(b));
    if (!rs) return linhas;
    while (rs->next()) {
        std::vector<talvex::db::Value> l;
        for (std::size_t i = 0; i < rs->columns().size(); ++i) l.push_back(rs->value(i));
        linhas.push_back(std::move(l));
    }
    return linhas;
}

std::string Texto(const talvex::db::Value& v) { return v.toText(); }

// Only trailing spaces are removed. Map keys are trimmed both when stored and when looked up, so
// codes from different tables match.
std::string Apara(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string Numero(double v, bool milhar = true) { return talvex::rtl::FormatFloat(milhar ? ",0.00" : "0.00", v); }

// Left-pads with zeros to largura, and a longer number is returned whole. For example, Zeros(7, 4)
// is "0007" and Zeros(12345, 4) is "12345".
std::string Zeros(long n, int largura) {
    std::string s = std::to_string(n);
    return std::string(static_cast<std::size_t>(std::max(0, largura - static_cast<int>(s.size()))), '0') + s;
}

// Probes by selecting the column from no rows. Any DbError, such as an absent table or column,
// reads as false.
bool TemColuna(talvex::db::Connection& c, const std::string& tabela, const std::string& coluna) {
    try {
        c.execute("SELECT " + coluna + " FROM DBA." + tabela + " WHERE 1 = 0");
        return true;
    } catch (const talvex::db::DbError&) {
        return false;
    }
}

// yyyy-mm-dd at `hora`:17:05 local time, `diasAntes` days before.
void DataDoArquivo(const fs::path& p, const std::string& dia, int diasAntes, int hora) {
    // Day arithmetic is left to mktime, which normalises an out-of-range tm_mday. For example, day
    // 1 with diasAntes 2 becomes day -1, the second-to-last day of the previous month.
    std::tm t{};
    t.tm_year = std::stoi(dia.substr(0, 4)) - 1900;
    t.tm_mon = std::stoi(dia.substr(5, 2)) - 1;
    t.tm_mday = std::stoi(dia.substr(8, 2)) - diasAntes;
    t.tm_hour = hora;
    t.tm_min = 17;
    t.tm_sec = 5;
    // A value of -1 lets mktime decide whether daylight saving applies at that local time.
    t.tm_isdst = -1;
    const auto quando = std::chrono::system_clock::from_time_t(std::mktime(&t));
    // The system time is converted to the filesystem clock so that the file's modification time is
    // that local moment.
    fs::last_write_time(p, std::chrono::file_clock::from_sys(quando));
}

int Executa(const Opcoes& o) {
    auto banco = talvex::db::openEmbedded(o.banco, "DBA");
    Rng rng(o.semente);
    std::vector<Produto> produtos;
    std::map<std::string, std::string> descricoes;
    // Descriptions are keyed by trimmed product code and are used later to name the official
    // items. The products vector keeps query order, so random picks depend only on the seed.
    for (const auto& l : Consulta(*banco,
                                  "SELECT p.CODIGO_INT, p.DESCRICAO, (SELECT MIN(c.DESCRICAO) FROM DBA.TBESTGRADE g "
                                  "JOIN DBA.TBESTCOR c ON c.CODIGO = g.COR WHERE g.EMPRESA = p.EMPRESA AND "
                                  "g.PRODUTO = p.CODIGO_INT) FROM DBA.TBESTPRODUTO p WHERE p.EMPRESA = :EMPRESA "
                                  "ORDER BY p.CODIGO_INT",
                                  o.empresa)) {
        // A product with colours is sold under its description and a colour's.
        std::string d = Texto(l[1]);
        if (!l[2].isNull()) d += " " + Texto(l[2]);
        produtos.push_back({Apara(Texto(l[0])), d});
        descricoes[Apara(Texto(l[0]))] = d;
    }
    // Without products the new sales have nothing to sell, so the run stops before writing any
    // file.
    if (produtos.empty()) {
        std::cerr << "talvexcupom: a empresa " << o.empresa << " não tem produtos\n";
        return 2;
    }
    std::map<std::string, std::string> nomes;
    // This statement has no :EMPRESA, so it runs unbound and loads the customer names of every
    // company.
    for (const auto& l : Consulta(*banco, "SELECT CODIGO, NOME FROM DBA.TBUNICLIFORDADOS ORDER BY CODIGO", o.empresa))
        nomes[Apara(Texto(l[0]))] = Texto(l[1]);
    std::vector<std::string> vendedores, condicoes;
    for (const auto& l : Consulta(*banco, "SELECT CODIGO FROM DBA.TBESTCOMISSIONADO WHERE EMPRESA = :EMPRESA ORDER BY CODIGO", o.empresa))
        vendedores.push_back(Apara(Texto(l[0])));
    for (const auto& l : Consulta(*banco, "SELECT DESCRICAO FROM DBA.TBESTCONDICAOPAGTO WHERE EMPRESA = :EMPRESA ORDER BY CODIGO", o.empresa))
        condicoes.push_back(Texto(l[0]));
    // The order-date column is chosen by probing: DATA_VENDA where the table has it, else
    // DATA_EMISSAO.
    const std::string colunaData = TemColuna(*banco, "TBVENPEDIDO", "DATA_VENDA") ? "DATA_VENDA" : "DATA_EMISSAO";
    std::vector<Pedido> oficiais;
    long ultimo = 0;
    for (const auto& l : Consulta(*banco, "SELECT PEDIDO, CLIENTE, " + colunaData +
                                              " FROM DBA.TBVENPEDIDO WHERE EMPRESA = :EMPRESA ORDER BY PEDIDO",
                                  o.empresa)) {
        const std::string numero = Apara(Texto(l[0]));
        oficiais.push_back({numero, Apara(Texto(l[1])), Texto(l[2])});
        // Orders whose number is not numeric are still kept as official, but they are skipped when
        // computing ultimo, from which new sale numbers start.
        try {
            ultimo = std::max(ultimo, std::stol(numero));
        } catch (const std::exception&) {
        }
    }
    std::map<std::string, std::vector<ItemCupom>> itensOficiais;
    // Official items are loaded only when the item table has VALOR_UNIT_VENDIDO. Otherwise every
    // official sale gets random items below. The items keep the raw quantity and price text, which
    // is reformatted for each file.
    if (TemColuna(*banco, "TBVENITENSPEDIDO", "VALOR_UNIT_VENDIDO"))
        for (const auto& l : Consulta(*banco, "SELECT PEDIDO, PRODUTO, QUANTIDADE, VALOR_UNIT_VENDIDO FROM DBA.TBVENITENSPEDIDO "
                                              "WHERE EMPRESA = :EMPRESA ORDER BY PEDIDO, AGRUPAMENTO",
                                      o.empresa)) {
            const std::string produto = Apara(Texto(l[1]));
            const auto d = descricoes.find(produto);
            itensOficiais[Apara(Texto(l[0]))].push_back(
                {produto, d == descricoes.end() ? produto : d->second, "", Texto(l[2]), Texto(l[3]), "0,00"});
        }

    // Without --hoje the local date of the run goes into each header and into new sales' file
    // times, so runs on different days differ even with the same seed.
    std::string hoje = o.hoje;
    if (hoje.empty()) {
        const std::time_t t = std::time(nullptr);
        char b[16];
        std::strftime(b, sizeof b, "%Y-%m-%d", std::localtime(&t));
        hoje = b;
    }
    static const char* const totalizadores[] = {"01", "T18", "I1", "F1", "NN", "02", "II"};
    static const char* const quantidades[] = {"1", "2,000", "0,5", "3", "1,250"};
    static const char* const usuarios[] = {"MARIA JOSÉ", "CAIXA 01", "JOÃO", "GERÊNCIA"};
    // Official sales are capped at half the requested count and at the number of orders, and they
    // come first. For example, 12 sales with 4 orders make sales 0 to 3 official and 4 to 11 new.
    const long metade = std::min<long>(static_cast<long>(oficiais.size()), o.vendas / 2);
    fs::create_directories(o.pasta);
    for (long i = 0; i < o.vendas; ++i) {
        const bool oficial = i < metade;
        // Among the new sales, the odd-numbered ones are virtual.
        const bool virtual_ = !oficial && i % 2 == 1;
        // Official sales are spread over the orders by index i * size / metade; 10 orders and
        // metade 5 pick orders 0, 2, 4, 6 and 8. New sales get the seven-digit number ultimo + 1 +
        // i, which differs for each i.
        const Pedido pedido = oficial ? oficiais[static_cast<std::size_t>(i * static_cast<long>(oficiais.size()) / std::max(1L, metade))]
                                      : Pedido{Zeros(ultimo + 1 + i, 7), "", ""};
        VendaCupom v;
        v.cabecalho = "CUPOM FISCAL - PDV " + Zeros(i % 3 + 1, 2) + " - " + hoje;
        v.livre1 = "TOTAL";
        v.livre5 = Zeros(i, 4);
        const auto oficiaisDoPedido = itensOficiais.find(pedido.numero);
        if (oficial && oficiaisDoPedido != itensOficiais.end()) {
            // Each item is copied, so reformatting it leaves itensOficiais unchanged for the files
            // that follow.
            for (ItemCupom it : oficiaisDoPedido->second) {
                it.totalizador = rng.pick(totalizadores);
                // The database text is read with stod and rewritten. The price gets thousands
                // grouping through Numero. The quantity is first written through Numero without
                // grouping, then overwritten with up to three decimals by "0.###".
                for (std::string* n : {&it.quantidade, &it.valorUnitario}) {
                    const double x = std::stod(*n);
                    *n = Numero(x, n == &it.valorUnitario);
                    if (n == &it.quantidade) *n = talvex::rtl::FormatFloat("0.###", x);
                }
                v.itens.push_back(it);
            }
        } else {
            // Random sales draw two to five items, priced from 0.50 to 2500.00 in whole cents.
            // Every third item (k == 2) carries 0,50 in the last field.
            const long quantos = rng.range(2, 5);
            for (long k = 0; k < quantos; ++k) {
                const Produto& p = rng.pick(produtos);
                const double unit = static_cast<double>(rng.range(50, 250000)) / 100;
                v.itens.push_back({p.codigo, p.descricao, rng.pick(totalizadores), rng.pick(quantidades),
                                   Numero(unit), k % 3 == 2 ? "0,50" : "0,00"});
            }
        }
        double total = 0;
        for (const ItemCupom& it : v.itens) {
            // The total is read back from the item text: dots are dropped, the comma becomes the
            // decimal point, and an empty field counts as 0. For example, "1.234,50" reads as
            // 1234.5. Quantity times unit price is summed over the items.
            auto num = [](std::string s) {
                std::string r;
                for (char c : s)
                    if (c != '.') r += c == ',' ? '.' : c;
                return std::stod(r.empty() ? "0" : r);
            };
            total += num(it.quantidade) * num(it.valorUnitario);
        }
        v.total = Numero(total);
        // Every fourth sale (i % 4 == 3) carries a -1,00 adjustment, and that same sale gets no
        // seller below.
        v.descontoAcrescimo = i % 4 == 3 ? "-1,00" : "0,00";
        // The payment form cycles with i: "0" when i % 3 is 0, "2" when it is 1, and "3" when it
        // is 2.
        v.forma = i % 3 == 0 ? "0" : Zeros(i % 3 + 1, 1);
        const auto nome = nomes.find(pedido.cliente);
        // A customer found by code gets its field from CampoClienteDe, with the code padded to
        // seven digits. The "0" prefix keeps stol from throwing on an empty code. Otherwise every
        // fifth sale gets a field built here with the first name in code order.
        if (nome != nomes.end())
            v.campoCliente = talvex::cupom::CampoClienteDe(nome->second, Zeros(std::stol("0" + pedido.cliente), 7));
        else if (i % 5 == 4 && !nomes.empty())
            v.campoCliente = "P:" + Zeros(i, 3) + " NOME:" + nomes.begin()->second;
        if (i % 4 != 3 && !vendedores.empty()) v.vendedor = vendedores[static_cast<std::size_t>(i) % vendedores.size()];
        if (i % 6 != 5) v.usuario = rng.pick(usuarios);
        // Two sales in three get a payment condition, cycling through the list. In this branch the
        // marker is always 1 or 2.
        if (i % 3 != 0 && !condicoes.empty()) {
            v.condicao = condicoes[static_cast<std::size_t>(i) % condicoes.size()];
            v.marcadorCondicao = static_cast<std::size_t>(i) % 3;
        }
        // The coupon number depends on i % 3: six digits (100000 + i) for 0, four digits (1000 +
        // i) for 1, and none for 2. For example, i = 4 gives "1004".
        const std::string cupom = i % 3 == 2 ? "" : i % 3 == 1 ? Zeros(1000 + i, 4) : Zeros(100000 + i, 6);
        // Only a six-digit coupon is passed to NomeArquivoCupom. A four-digit one replaces that
        // name with "P" or "PV", the order number, an underscore and the coupon, plus ".TXT".
        std::string nomeArquivo = talvex::cupom::NomeArquivoCupom(virtual_, pedido.numero, cupom.size() == 6 ? cupom : "");
        if (cupom.size() == 4) nomeArquivo = (virtual_ ? "PV" : "P") + pedido.numero + "_" + cupom + ".TXT";
        const fs::path p = o.pasta / nomeArquivo;
        talvex::arquivo::GravaSubstituindo(p, talvex::cupom::EscreveCupom(v), 0644);
        // An order whose date text has at least ten characters stamps its file on that day,
        // between 10 and 17 o'clock. Sales without a date go back 0 to 4 days from hoje, at hour 0
        // when i % 7 == 0, otherwise between 9 and 17.
        if (pedido.data.size() >= 10) {
            const std::string dia = pedido.data.substr(0, 10);
            DataDoArquivo(p, dia, 0, 10 + static_cast<int>(i % 8));
        } else {
            DataDoArquivo(p, hoje, static_cast<int>(i % 5), i % 7 == 0 ? 0 : 9 + static_cast<int>(i % 9));
        }
        std::cout << nomeArquivo << (oficial ? " oficial" : " nova") << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Opcoes o;
    auto uso = [] {
        std::cerr << "uso: talvexcupom --banco OFICIAL.db --pasta DIR [--empresa 001] [--vendas N] [--seed S] "
                     "[--hoje yyyy-mm-dd]\n";
        return 2;
    };
    const std::vector<std::string> args = talvex::programas::Argumentos(argc, argv);
    // Every option takes the following argument as its value, with "--name=value" already split by
    // Argumentos. A missing value, an unknown name, a --hoje not ten characters long or an
    // unparsable number prints the usage and returns 2.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) return uso();
        const std::string& v = args[++i];
        try {
            if (a == "--banco") o.banco = v;
            else if (a == "--pasta") o.pasta = v;
            else if (a == "--empresa") o.empresa = v;
            else if (a == "--vendas") o.vendas = std::stol(v);
            else if (a == "--seed") o.semente = std::stoull(v);
            else if (a == "--hoje" && v.size() == 10) o.hoje = v;
            else return uso();
        } catch (const std::exception&) {
            return uso();
        }
    }
    // --banco and --pasta are required. --vendas 0 writes no file, but still opens the database
    // and runs the queries.
    if (o.banco.empty() || o.pasta.empty() || o.vendas < 0) return uso();
    try {
        return Executa(o);
    } catch (const std::exception& e) {
        std::cerr << "talvexcupom: " << e.what() << "\n";
        return 1;
    }
}
