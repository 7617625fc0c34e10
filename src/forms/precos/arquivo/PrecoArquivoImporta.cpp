// The import of the price files ("Ler Preço Arquivo"): the fetch into a temporary name, the unpack
// of the two tables, their checks against the layouts, the values pass and the items pass in one
// transaction on the copier frame. Every value read from the files reaches the database after its
// check, as a bound parameter (the probe's as a literal of the helpers): a row that fails a check
// is skipped, logged and counted.
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "forms/copiador/Copiador.h"
#include "forms/precos/arquivo/PrecoArquivo.h"
#include "forms/precos/arquivo/PrecoArquivoLayout.h"
#include "forms/precos/arquivo/PrecoArquivoProgramas.h"
#include "platform/rtl/DateTime.h"
#include "platform/text/Ascii.h"

namespace talvex::replication {

namespace fs = std::filesystem;
using namespace copiador;
using namespace precoarquivo;
using Opcional = std::optional<std::string>;

namespace {

const char* const kPasso = "Ler preço arquivo";

// A row refused by its checks before anything reached the database.
struct LinhaRecusada : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool SoDigitos(const std::string& s, std::size_t maximo) {
    if (s.empty() || s.size() > maximo) return false;
    for (char ch : s)
        if (ch < '0' || ch > '9') return false;
    return true;
}

db::Value Inteiro(const Opcional& v, const char* campo, std::size_t digitos, const char* oQue) {
    if (!v || !SoDigitos(*v, digitos))
        throw LinhaRecusada(std::string(campo) + " não é " + oQue + ": '" + v.value_or("") + "'");
    return db::Value(static_cast<std::int64_t>(std::stoll(*v)));
}

db::Value Numero(const Opcional& v, const char* campo) {
    if (!v) return {};
    std::string s = *v;
    const bool negativo = !s.empty() && s[0] == '-';
    const std::string corpo = negativo ? s.substr(1) : s;
    const auto ponto = corpo.find('.');
    const std::string inteira = corpo.substr(0, ponto), fracao = ponto == std::string::npos ? "" : corpo.substr(ponto + 1);
    if (!SoDigitos(inteira, 30) || (ponto != std::string::npos && !SoDigitos(fracao, 30)))
        throw LinhaRecusada(std::string(campo) + " não é um número: '" + s + "'");
    return db::Value(db::Decimal{(negativo ? "-" : "") + inteira + (fracao.empty() ? "" : "." + fracao),
                                 static_cast<int>(fracao.size())});
}

// The table gives "yyyy-mm-dd" of digits; a day the calendar does not have is refused, never stored.
db::Value Data(const Opcional& v, const char* campo) {
    if (!v) return {};
    const int ano = std::stoi(v->substr(0, 4)), mes = std::stoi(v->substr(5, 2)), dia = std::stoi(v->substr(8, 2));
    if (!rtl::IsValidDate(ano, mes, dia)) throw LinhaRecusada(std::string(campo) + " não é uma data: '" + *v + "'");
    return db::Value(db::Date{ano, mes, dia});
}

db::Value Texto(const Opcional& v) { return v ? db::Value(*v) : db::Value(); }
// Key columns hold an empty text, never NULL.
db::Value TextoChave(const Opcional& v) { return db::Value(v.value_or("")); }

std::string Descreve(const dbase::Campo& f) {
    switch (f.tipo) {
    case dbase::TipoCampo::Caractere: return "C(" + std::to_string(f.tamanho) + ")";
    case dbase::TipoCampo::Numero: return "N(" + std::to_string(f.tamanho) + "," + std::to_string(f.decimais) + ")";
    case dbase::TipoCampo::Data: return "D";
    }
    return std::string(1, static_cast<char>(f.tipo));
}

// The table has the layout's fields, each with its type and width, and no other: a table of another
// layout (a product code of 4 characters read as one of 8) is refused whole, before anything is written.
void ConfereLeiaute(const dbase::LeituraDbf& t, const std::vector<CampoPreco>& layout, const char* arquivo) {
    for (const CampoPreco& c : layout) {
        const dbase::Campo* f = nullptr;
        for (const dbase::Campo& k : t.campos())
            if (text::sameAscii(k.nome, c.campo.nome)) f = &k;
        if (!f) throw std::runtime_error(std::string(arquivo) + " sem o campo " + c.campo.nome);
        const bool numero = c.campo.tipo == dbase::TipoCampo::Numero;
        if (f->tipo != c.campo.tipo || f->tamanho != c.campo.tamanho || (numero && f->decimais != c.campo.decimais))
            throw std::runtime_error(std::string(arquivo) + ": campo " + c.campo.nome + " é " + Descreve(*f) +
                                     ", o leiaute pede " + Descreve(c.campo));
    }
    if (t.campos().size() != layout.size())
        throw std::runtime_error(std::string(arquivo) + " tem " + std::to_string(t.campos().size()) +
                                 " campos, o leiaute pede " + std::to_string(layout.size()));
}

// The columns of the values row written from the file, in the order of the insert.
const char* const kColunasInsercao[] = {
    "LUCRO_LIQUIDO",        "CUSTO_OPERACIONAL",      "COMISSAO_EXCEDENTE",       "COMISSAO_VENDA",
    "PRECO_VENDA_INFORMADO", "PRECO_VENDA_SUGERIDO",  "PRECO_VENDA_MINIMO",       "QUANTIDADE_MINIMA",
    "QUANTIDADE_LIMITE",    "QUANTIDADE_VENDIDA",     "PRECO_VENDA_AUTOMATICO",   "PRECO_VENDA_MINIMO_LIB",
    "PERC_VENDA_MINIMO",    "PERC_VENDA_MINIMO_LIB",  "PRECO_VENDA_OFFLINE",      "LUCRO_LIQUIDO_VALOR",
    "OPERA_LUCRO_LIQUIDO_FIXO", "TIPO_LUCRO_LIQUIDO", "VALOR_MARKUP",             "DATA_ULT_ATUALIZACAO",
    "USUARIO_ATUALIZOU",    "EMPRESA_CADASTRO",       "STATUS"};
// Those the update sets, in its order; the registering company stays.
const char* const kColunasAtualizacao[] = {
    "LUCRO_LIQUIDO_VALOR",  "LUCRO_LIQUIDO",         "CUSTO_OPERACIONAL",     "COMISSAO_EXCEDENTE",
    "COMISSAO_VENDA",       "PRECO_VENDA_INFORMADO", "PRECO_VENDA_SUGERIDO",  "PRECO_VENDA_MINIMO",
    "QUANTIDADE_MINIMA",    "QUANTIDADE_LIMITE",     "QUANTIDADE_VENDIDA",    "PRECO_VENDA_OFFLINE",
    "PERC_VENDA_MINIMO_LIB", "PERC_VENDA_MINIMO",    "PRECO_VENDA_MINIMO_LIB", "STATUS",
    "PRECO_VENDA_AUTOMATICO", "USUARIO_ATUALIZOU",   "DATA_ULT_ATUALIZACAO",  "VALOR_MARKUP",
    "TIPO_LUCRO_LIQUIDO",   "OPERA_LUCRO_LIQUIDO_FIXO"};

// EnviaPrecoValoresDBf: the current row of "PrecoValores.DBF" into the target database.
Desfecho EnviaPrecoValoresDBf(Copiador& base, const dbase::LeituraDbf& t, int linha) {
    const db::Value id = Inteiro(t.valor(linha, "ID_TABPREC"), "ID_TABPREC", 18, "um número inteiro");
    std::map<std::string, db::Value> valores;
    for (const CampoPreco& c : LayoutPrecoValores()) {
        const Opcional v = t.valor(linha, c.campo.nome);
        switch (c.campo.tipo) {
        case dbase::TipoCampo::Numero: valores[c.coluna] = Numero(v, c.campo.nome.c_str()); break;
        case dbase::TipoCampo::Data: valores[c.coluna] = Data(v, c.campo.nome.c_str()); break;
        case dbase::TipoCampo::Caractere: valores[c.coluna] = Texto(v); break;
        }
    }
    // The file's automatic-price flag is not taken.
    valores["PRECO_VENDA_AUTOMATICO"] = db::Value("N");

    const bool presente = base.existeComTexto({"SELECT NULL from DBA.TBESTITENSTABELAPRECOVALORES ",
                                               "WHERE ID_TABPRECOVALORES = :ID_TABPRECOVALORES  "},
                                              {{"ID_TABPRECOVALORES", id}});

    db::SqlText sql;
    if (!presente) {
        sql.Add("INSERT INTO DBA.TBESTITENSTABELAPRECOVALORES  ");
        std::string colunas = "(ID_TABPRECOVALORES";
        for (const char* c : kColunasInsercao) colunas += std::string(",") + c;
        sql.Add(colunas + ") ");
        sql.Add("VALUES (");
        sql.Add(":ID_TABPRECOVALORES,");
        const std::size_t n = std::size(kColunasInsercao);
        for (std::size_t i = 0; i < n; ++i) sql.Add(std::string(":") + kColunasInsercao[i] + (i + 1 < n ? "," : ""));
        sql.Add(")");
        for (const char* c : kColunasInsercao) sql.ParamByName(c).setValue(valores[c]);
    } else {
        sql.Add("UPDATE DBA.TBESTITENSTABELAPRECOVALORES SET  ");
        const std::size_t n = std::size(kColunasAtualizacao);
        for (std::size_t i = 0; i < n; ++i)
            sql.Add(std::string(kColunasAtualizacao[i]) + " = :" + kColunasAtualizacao[i] + (i + 1 < n ? "," : " "));
        sql.Add("WHERE ID_TABPRECOVALORES = :ID_TABPRECOVALORES");
        for (const char* c : kColunasAtualizacao) sql.ParamByName(c).setValue(valores[c]);
    }
    sql.ParamByName("ID_TABPRECOVALORES").setValue(id);
    base.gravaComValores(sql, false, "");
    return Desfecho::Copiado;
}

// EnviaPrecoDBf: the current row of "Preco.DBF" into the target database, for `empresa`.
Desfecho EnviaPrecoDBf(Copiador& base, const dbase::LeituraDbf& t, int linha, const std::string& empresa) {
    const db::Value tabela = Inteiro(t.valor(linha, "CODIGO_TAB"), "CODIGO_TAB", 3, "um código de tabela de 1 a 3 dígitos");
    const Opcional idTexto = t.valor(linha, "ID_TABPREC");
    const db::Value id = idTexto ? Inteiro(idTexto, "ID_TABPREC", 18, "um número inteiro") : db::Value();
    const db::Value produto = TextoChave(t.valor(linha, "PRODUTO")), cor = TextoChave(t.valor(linha, "COR")),
                    tamanho = TextoChave(t.valor(linha, "TAMANHO")), status = Texto(t.valor(linha, "STATUS"));
    const bool presente = base.existeComTexto({"SELECT NULL from DBA.TBESTITENSTABELAPRECO ",
                                               "WHERE EMPRESA = :EMPRESA AND COR = :COR AND TAMANHO = :TAMANHO ",
                                               "AND CODIGO_TABELA = :TABELA AND PRODUTO = :PRODUTO "},
                                                      {{"EMPRESA", db::Value(empresa)},
                                                       {"COR", cor},
                                                       {"TAMANHO", tamanho},
                                                       {"TABELA", tabela},
                                                       {"PRODUTO", produto}});

    db::SqlText sql;
    if (!presente) {
        sql.Add("INSERT INTO DBA.TBESTITENSTABELAPRECO ");
        sql.Add("(EMPRESA,CODIGO_TABELA,PRODUTO,COR,Tamanho,STATUS,ID_TABPRECOVALORES) ");
        sql.Add("VALUES (:EMPRESA,:TABELA,:PRODUTO,:COR,:TAMANHO,:STATUS,:ID_TABPRECOVALORES)");
    } else {
        sql.Add("UPDATE DBA.TBESTITENSTABELAPRECO SET  ");
        sql.Add("STATUS = :STATUS, ID_TABPRECOVALORES = :ID_TABPRECOVALORES ");
        sql.Add("WHERE EMPRESA = :EMPRESA and CODIGO_TABELA = :TABELA and PRODUTO = :PRODUTO and COR = :COR and "
              "TAMANHO = :TAMANHO");
    }
    sql.ParamByName("EMPRESA").setValue(empresa);
    sql.ParamByName("TABELA").setValue(tabela);
    sql.ParamByName("PRODUTO").setValue(produto);
    sql.ParamByName("COR").setValue(cor);
    sql.ParamByName("TAMANHO").setValue(tamanho);
    sql.ParamByName("STATUS").setValue(status);
    sql.ParamByName("ID_TABPRECOVALORES").setValue(id);
    base.gravaComValores(sql, false, "");
    return Desfecho::Copiado;
}

// The row as the run log names it.
std::string Registro(const dbase::LeituraDbf& t, const char* arquivo, int linha, std::initializer_list<const char*> campos) {
    Chave k;
    for (const char* c : campos) k.emplace_back(c, Texto(t.valor(linha, c)));
    return NomeRegistro(std::string(arquivo) + " linha " + std::to_string(linha + 1), k);
}

// One pass: every row of one table, a row marked deleted being no row; after the last, the rows
// it skipped are one line, then `fim` (the commit of both passes after the last).
ResultadoCopia Passe(Copiador& base, const dbase::LeituraDbf& t, const std::function<Desfecho(int)>& linha,
                     const std::function<std::string(int)>& registro, const std::function<void()>& fim = {}) {
    return base.copia(
        t.linhas(),
        [&](long long i) { return t.excluida(static_cast<int>(i)) ? Desfecho::Ignorado : linha(static_cast<int>(i)); },
        [&](long long i) { return registro(static_cast<int>(i)); },
        [&](const ResultadoCopia& r) {
            if (r.falhas > 0)
                Loga(base.ctx.MemoLogExecucao, std::string(kPasso) + " - " + base.descricao().registro + ": " +
                                                   std::to_string(r.falhas) + " linha(s) ignorada(s)");
            if (fim) fim();
        });
}

Descricao DescricaoDoPasse(ContextoPrecoArquivo& c, const char* arquivo, const char* legenda) {
    ContextoCopia& ctx = c.copia;
    return {.passo = kPasso,
            .registro = arquivo,
            .progresso = {.rotulo = &ctx.LabelInfoCad,
                          .barra = &ctx.ProgressBarRepCad,
                          .legendaDaLinha = Contador(legenda),
                          .depoisDaLinha = true,
                          .zeraBarra = false},
            .textoGatilho = TextoAvulso::Bloco,
            .destino = c.leitorPreco ? Destino::Oficial : Destino::Contingencia};
}

// Both passes in one transaction of the target database, the triggers off inside it: the values
// are never seen without their items, and a kill or a failing commit leaves the database as it
// was, triggers included. A pass that ends by an error undoes both, the triggers on again, and the
// error reaches the caller after its run-log line.
void Importa(ContextoPrecoArquivo& c, const dbase::LeituraDbf& tabValores, const dbase::LeituraDbf& tabPreco,
             const std::string& empresa, ResultadoLeituraPreco& fim) {
    ContextoCopia& ctx = c.copia;
    Copiador valores(ctx, DescricaoDoPasse(c, ArquivoPrecoValores, "Copiando preco ")),
        itens(ctx, DescricaoDoPasse(c, ArquivoPreco, "Copiando preco/prod "));
    std::optional<CopiasEmTransacao> juntas;
    try {
        juntas.emplace(valores);
    } catch (...) {
        valores.falha(fim.valores, ArquivoPrecoValores);
        throw;
    }
    fim.valores = Passe(
        valores, tabValores, [&](int i) { return EnviaPrecoValoresDBf(valores, tabValores, i); },
        [&](int i) { return Registro(tabValores, ArquivoPrecoValores, i, {"ID_TABPREC"}); });
    if (fim.valores.interrompida) throw FalhaRegistrada(fim.valores.primeiroErro);
    fim.itens = Passe(
        itens, tabPreco, [&](int i) { return EnviaPrecoDBf(itens, tabPreco, i, empresa); },
        [&](int i) { return Registro(tabPreco, ArquivoPreco, i, {"CODIGO_TAB", "PRODUTO", "COR", "TAMANHO", "ID_TABPREC"}); },
        [&] { juntas->confirma(); });
    if (fim.itens.interrompida) throw FalhaRegistrada(fim.itens.primeiroErro);
}

// What became of a fetch.
struct Busca {
    enum { SemResposta, Falhou, Baixado } situacao = SemResposta;
    std::string motivo;  // why it failed, as the run log has it
};

// The fetch into a temporary name; the package is replaced only when the answer says the transfer
// succeeded.
Busca BuscaPacote(ContextoPrecoArquivo& c, const fs::path& pacote) {
    ContextoCopia& ctx = c.copia;
    ResultadoCopia r;
    Busca b;
    Remove(c.pastaPrograma / "banco.7z");
    const fs::path temporario = pacote.string() + ".baixando";
    Remove(temporario);
    const std::string resposta = rtl::FormatDateTime("ddmmyyyyhhnnss", rtl::Now()) + ".txt";
    Legenda(c, "Copiando arquivo do ftp...");
    const std::string erro =
        Roda(c.programas.transferencia, {"B", temporario.string(), pacote.filename().string(), resposta});
    Espera(c, c.esperas.aposBusca);
    ctx.LabelInfoCad.setCaption("");
    const fs::path arquivoResposta = c.pastaPrograma / "RetFTP" / resposta;
    for (int i = 0; i < c.esperas.vezesResposta && !fs::exists(arquivoResposta); ++i) Espera(c, c.esperas.resposta);
    if (!fs::exists(arquivoResposta)) {
        Remove(temporario);
        if (!erro.empty()) RegistraFalha(ctx, {}, kPasso, pacote.filename().string(), erro, r);
        return b;
    }
    std::ifstream in(arquivoResposta, std::ios::binary);
    std::string situacao, motivo;
    std::getline(in, situacao);
    std::getline(in, motivo);
    in.close();
    Remove(arquivoResposta);
    for (std::string* s : {&situacao, &motivo})
        while (!s->empty() && (s->back() == '\r' || s->back() == ' ')) s->pop_back();
    if (situacao == "OK" && fs::exists(temporario)) {
        fs::rename(temporario, pacote);
        b.situacao = Busca::Baixado;
        return b;
    }
    Remove(temporario);
    b.situacao = Busca::Falhou;
    b.motivo = !motivo.empty() ? motivo : !erro.empty() ? erro : "busca sem sucesso";
    RegistraFalha(ctx, {}, kPasso, pacote.filename().string(), b.motivo, r);
    return b;
}

constexpr const char* kNaoBaixado =
    "Não foi possivel baixar o arquivo de dados do ftp, tente novamente daqui a alguns minutos ou solicite o "
    "envio do arquivo por email!";

}  // namespace

ResultadoLeituraPreco ButtonLerPrecoArqClick(ContextoPrecoArquivo& c) {
    ContextoCopia& ctx = c.copia;
    ResultadoLeituraPreco fim;
    const fs::path pacote = PacotePreco(c);
    const fs::path preco = c.pastaPrograma / ArquivoPreco, valores = c.pastaPrograma / ArquivoPrecoValores;

    const bool busca = !fs::exists(pacote) ||
                       ctx.Dialogos.messageBox("Arquivo de dados já existe,deseja baixar novamente?", "Confirmação",
                                               vcl::MsgIcon::Question, vcl::MsgButtons::YesNo) == vcl::mrYes;
    if (busca) {
        const Busca b = BuscaPacote(c, pacote);
        if (b.situacao == Busca::SemResposta) {
            ctx.Dialogos.messageBox("Arquivo do banco de dados não baixado do FTP favor verificar se a internet está "
                                    "ligada, fechar o aplicativo e tentar novamente.",
                                    "Informação", vcl::MsgIcon::Information);
            return fim;
        }
        // A fetch that failed never reads a package fetched before: its prices may be days old.
        if (b.situacao == Busca::Falhou) {
            ctx.Dialogos.messageBox(std::string(kNaoBaixado) + "\n" + b.motivo, "Informação", vcl::MsgIcon::Information);
            return fim;
        }
    }
    if (!fs::exists(pacote)) {
        ctx.Dialogos.messageBox(kNaoBaixado, "Informação", vcl::MsgIcon::Information);
        return fim;
    }

    // Tables of an earlier import never mix with this package's.
    Remove(preco);
    Remove(valores);
    Legenda(c, "descompactando arquivos...");
    // The two tables by name: a package never writes other files into the program's folder.
    const std::string erro =
        Roda(c.programas.compactador, {"e", "-tzip", pacote.string(), ArquivoPreco, ArquivoPrecoValores}, c.pastaPrograma);
    if (!erro.empty()) RegistraFalha(ctx, {}, kPasso, pacote.filename().string(), erro, fim.valores);
    Espera(c, c.esperas.aposDescompactar);
    EsperaEmUso(c, preco);
    EsperaEmUso(c, valores);

    // Both tables are read and checked against their layouts before anything is written.
    std::unique_ptr<dbase::LeituraDbf> tabValores, tabPreco;
    const char* arquivo = ArquivoPrecoValores;
    try {
        tabValores = std::make_unique<dbase::LeituraDbf>(valores);
        ConfereLeiaute(*tabValores, LayoutPrecoValores(), ArquivoPrecoValores);
        arquivo = ArquivoPreco;
        tabPreco = std::make_unique<dbase::LeituraDbf>(preco);
        ConfereLeiaute(*tabPreco, LayoutPreco(), ArquivoPreco);
    } catch (const std::exception& e) {
        RegistraFalha(ctx, {}, kPasso, arquivo, e.what(), arquivo == ArquivoPreco ? fim.itens : fim.valores);
        ctx.Dialogos.messageBox(std::string("Houve um erro ao conectar no bd do ftp: ") + e.what(), "informação",
                                vcl::MsgIcon::Information);
        ctx.Dialogos.messageBox("Houve um erro ao conectar no banco de dados local.", "Informação",
                                vcl::MsgIcon::Information);
        return fim;
    }

    const std::string empresa =
        !ctx.ajustes.SisCodEmpresaDestino.empty() ? ctx.ajustes.SisCodEmpresaDestino : ctx.ajustes.SisCodEmpresa;
    Importa(c, *tabValores, *tabPreco, empresa, fim);
    tabValores.reset();
    tabPreco.reset();

    for (const fs::path& f : {pacote, valores, preco, c.pastaPrograma / "banco.7z"}) Remove(f);
    ctx.LabelInfoCad.setCaption("Aguardando replicação...");
    ctx.ProgressBarRepCad.setMax(0);
    ctx.ProgressBarRepCad.setPosition(0);
    const long long falhas = fim.valores.falhas + fim.itens.falhas;
    if (falhas > 0) {
        // No success after a failure: the operator is sent to the run log and the program stays open.
        ctx.Dialogos.messageBox("Copia de preços do arquivo com " + std::to_string(falhas) +
                                    " linha(s) ignorada(s), veja o log de execução.",
                                "Validação", vcl::MsgIcon::Warning);
        return fim;
    }
    ctx.Dialogos.messageBox("Copia de preços do arquivo realizado com sucesso!", "Informação", vcl::MsgIcon::Information);
    fim.concluida = true;
    return fim;
}

}  // namespace talvex::replication
