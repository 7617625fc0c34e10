/*
 * Copies a period's receivable write-offs from the official database into the contingency one, one
 * atomic batch per write-off. VerificaBaixas counts and opens the source write-offs through a
 * Copiador and hands each row to Copia::uma. Copia::uma finds the destination instalment and then
 * skips the row, takes the whole document over, or builds the batch with escreveLote and runs it.
 * Copia keeps the row being written in `escrevendo`, so the loop's catch can name it. The first
 * failure ends the loop, and its four lines reach MemoLog only after the Copiador returns.
 */
#include "forms/transfer/Baixas.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "forms/transfer/BaixasTextos.h"
#include "forms/transfer/CaixaLancamento.h"
#include "forms/transfer/Copiador.h"
#include "forms/transfer/Valores.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/FloatText.h"

namespace talvex::transfer {

namespace {

// The trace file handed to every batch's executaAtomico; VerificaBaixas deletes it before each
// run, so a run never starts with the previous run's file.
constexpr const char* kTraco = "LogErroReprocessamentoBaixas.txt";

// The instalment a write-off is written to; the customer is always the source one.
struct Alvo {
    std::string cliente, serie, documento, parcela;
};

// The key as read from the source row; by value, Copia::uma replaces series, document and
// instalment with the destination's.
Alvo alvoDe(db::Query& q) {
    return {q.FieldByName("CLIENTE").AsString(), q.FieldByName("SERIE").AsString(),
            q.FieldByName("NR_DOCUMENTO").AsString(), q.FieldByName("PARCELA").AsString()};
}

// The WHERE text of one instalment in one company, shared by the update, the instalment existence
// check and the duplicate write-off check.
std::string chave(const std::string& empresa, const Alvo& k) {
    return "EMPRESA = " + LiteralTexto(empresa) + " AND CLIENTE = " + LiteralTexto(k.cliente) +
           " AND NR_DOCUMENTO = " + LiteralTexto(k.documento) + " AND SERIE = " + LiteralTexto(k.serie) +
           " AND PARCELA = " + LiteralTexto(k.parcela);
}

std::string valor(const db::Field& f) { return Literal(f.value()); }

// An empty SisUsuario becomes "MASTER" in the register movement and in the cash entry.
std::string usuario(const AjustesBaixas& a) { return a.SisUsuario.empty() ? "MASTER" : a.SisUsuario; }

// The cash entry of one write-off: its code is asked before the batch, the rows go inside the
// batch's guard.
struct Caixa {
    // Taken from NovoCodigoCxaLancto outside the batch, so the batch only inserts with it.
    std::string codigo;
    // Today's date without time, written as Data in both cash rows so the entry and its link carry
    // the same day.
    db::Value hoje;
};

// One write-off's batch: the instalment's update, then, only when the write-off row is still missing,
// that row with the register movement and the cash entry it pays for. A rerun books nothing twice.
void escreveLote(Lote& l, db::Query& s, const Alvo& k, const ContextoBaixas& c, const std::string* registradora,
                 const std::optional<Caixa>& caixa) {
    const std::string& destino = c.copia.ajustes.SisCodEmpresaDestino;
    const AjustesBaixas& a = c.ajustes;
    const auto f = [&](const char* nome) -> const db::Field& { return s.FieldByName(nome); };
    l.adicionaLiteral("BEGIN");
    // The update sits before the existence checks, so a rerun still rewrites VALOR_AMORTIZADO and
    // DATA_BAIXA from the source row; if the instalment is absent, it matches no row.
    l.adicionaLiteral("UPDATE DBA.TBRECDOCUMENTO SET VALOR_AMORTIZADO = " + NumeroOuZero(f("VALOR_AMORTIZADO")) +
                      ",DATA_BAIXA = " + DataOuNulo(f("DATA_BAIXA")));
    l.adicionaLiteral("WHERE " + chave(destino, k));
    // Nothing below is inserted without the destination instalment, and a write-off with the same
    // key and DATA_PAGAMENTO blocks the write-off, the register movement and the cash rows
    // together.
    l.adicionaLiteral("if exists (SELECT NULL FROM DBA.TbRecDocumento WHERE " + chave(destino, k) + " ) begin ");
    l.adicionaLiteral("   if not exists (SELECT NULL FROM DBA.TBrecBaixa Where " + chave(destino, k) +
                      " and data_pagamento = " + valor(f("DATA_PAGAMENTO")) + ") ");
    l.adicionaLiteral("   begin ");
    std::string operacao = "NULL";
    // Only by value with a registradora does this run. @OPERACAO is one past the highest operation
    // of that register in EmpresaOrigem, or 1 when there is none (highest 41 gives 42), and it
    // also fills the write-off's OPERACAO.
    if (registradora) {
        const std::string empreg = "EMPRESA = " + LiteralTexto(a.EmpresaOrigem) + " AND REGISTRADORA = " +
                                   LiteralTexto(*registradora);
        l.adicionaLiteral("DECLARE @OPERACAO INTEGER");
        l.adicionaLiteral("SELECT @OPERACAO = coalesce(max(Operacao), 0) + 1 FROM DBA.TBVenMovimento WHERE " + empreg);
        l.adicionaLiteral(
            "INSERT INTO DBA.TBVENMOVIMENTO (EMPRESA,REGISTRADORA,OPERACAO,PEDIDO,DATA_REGISTRO,CHEQUE,DINHEIRO,PRODUTO,"
            "TROCO,HISTORICO_CXA,COMPLEMENTO,CARTAO_CREDITO,CARTAO_DEBITO,TIPO,USUARIO) VALUES (" +
            LiteralTexto(a.EmpresaOrigem) + "," + LiteralTexto(*registradora) +
            ",@OPERACAO,NULL,Now(*),0,0,0,0,NULL,'BAIXA DO CONTAS A RECEBER',0,0,'6'," + LiteralTexto(usuario(a)) + ")");
        operacao = "@OPERACAO";
    }
    // The 34 columns and the 34 values are split over several literals and must stay in the same
    // order; the DATA_BAIXA column takes the source's DATA_BAIXA2 field.
    l.adicionaLiteral("INSERT INTO DBA.TBRECBAIXA ");
    l.adicionaLiteral(
        "(EMPRESA,CLIENTE,SERIE,NR_DOCUMENTO,PARCELA,DATA_PAGAMENTO,DATA_BAIXA,VALOR_BAIXA,JUROS,MULTA,DESCONTO,USUARIO,"
        "JUROS_ORIGINAL,MULTA_ORIGINAL,DESCONTO_ORIGINAL,AUTORIZADO,OUTROS,OUTROS_ORIGINAL,");
    l.adicionaLiteral(
        "DINHEIRO,DEPOSITO,CREDITO_C_C,CHEQUE_AVISTA,PRE_DATADO,CARTAO_CREDITO,ORIGEM,DOCUMENTO,CCUSTO_OUTROS,"
        "REGISTRADORA,OPERACAO,TROCO,MOTIVO_DESCONTO,TIPO_BAIXA,LOCAL_COBRANCA,EMPRESA_BAIXA) ");
    l.adicionaLiteral("VALUES (" + LiteralTexto(destino) + "," + LiteralTexto(k.cliente) + "," + LiteralTexto(k.serie) +
                      "," + LiteralTexto(k.documento) + "," + LiteralTexto(k.parcela) + "," +
                      valor(f("DATA_PAGAMENTO")) + "," + valor(f("DATA_BAIXA2")) + "," + valor(f("VALOR_BAIXA")) + "," +
                      valor(f("JUROS")) + "," + valor(f("MULTA")) + "," + valor(f("DESCONTO")) + "," +
                      Citado(f("USUARIO")) + ",");
    l.adicionaLiteral(NumeroOuZero(f("JUROS_ORIGINAL")) + "," + NumeroOuZero(f("MULTA_ORIGINAL")) + "," +
                      NumeroOuZero(f("DESCONTO_ORIGINAL")) + "," + valor(f("AUTORIZADO")) + "," +
                      NumeroOuZero(f("OUTROS")) + "," + NumeroOuZero(f("OUTROS_ORIGINAL")) + ",");
    l.adicionaLiteral(NumeroOuZero(f("DINHEIRO")) + "," + NumeroOuZero(f("DEPOSITO")) + "," +
                      NumeroOuZero(f("CREDITO_C_C")) + "," + NumeroOuZero(f("CHEQUE_AVISTA")) + "," +
                      NumeroOuZero(f("PRE_DATADO")) + "," + NumeroOuZero(f("CARTAO_CREDITO")) + "," +
                      TextoOuNulo(f("ORIGEM")) + "," + TextoOuNulo(f("DOCUMENTO")) + "," + valor(f("CCUSTO_OUTROS")) +
                      ",");
    l.adicionaLiteral((registradora ? LiteralTexto(*registradora) : std::string("NULL")) + "," + operacao + "," +
                      NumeroOuZero(f("TROCO")) + "," + TextoOuNulo(f("MOTIVO_DESCONTO")) + "," +
                      TextoOuNulo(f("TIPO_BAIXA")) + "," + TextoOuNulo(f("LOCAL_COBRANCA")) + "," +
                      Quotedstr2(a.EmpresaOrigem) + ")");
    // DINHEIRO goes to Valor_DH and CHEQUE_AVISTA to Valor_CH; the link row ties the same code and
    // day to the instalment, its payment moment and VALOR_BAIXA.
    if (caixa) {
        const std::string dia = Literal(caixa->hoje);
        l.adicionaLiteral(
            "INSERT INTO DBA.TBCxaLancto(Empresa, Caixa, Data, Codigo, Valor_DH, Valor_CH, Historico, Complemento1, "
            "Complemento2, Documento, Origem, Usuario) VALUES (" +
            LiteralTexto(destino) + ", " + LiteralTexto(a.CaixaFinanceiro) + ", " + dia + ", " +
            LiteralTexto(caixa->codigo) + ", " + NumeroOuZero(f("DINHEIRO")) + ", " + NumeroOuZero(f("CHEQUE_AVISTA")) +
            ", " + LiteralTexto(a.HistoricoCaixa) + ", " + LiteralTexto("REF. " + k.documento) + ", " +
            LiteralTexto("CLIENTE:" + k.cliente) + ", " + LiteralTexto(k.documento) + ", 'REC', " +
            LiteralTexto(usuario(a)) + ") ");
        l.adicionaLiteral(
            "insert into DBA.TBCxaLancto_Lig_Rec(EMPRESA, DATA, CODIGO, CAIXA, CLIENTE, SERIE, NR_DOCUMENTO, PARCELA, "
            "DATA_PAGAMENTO, VALOR) Values(" +
            LiteralTexto(destino) + ", " + dia + ", " + LiteralTexto(caixa->codigo) + ", " +
            LiteralTexto(a.CaixaFinanceiro) + ", " + LiteralTexto(k.cliente) + ", " + LiteralTexto(k.serie) + ", " +
            LiteralTexto(k.documento) + ", " + LiteralTexto(k.parcela) + ", " + valor(f("DATA_PAGAMENTO")) + ", " +
            valor(f("VALOR_BAIXA")) + ")");
    }
    // These three lines close, in reverse order, the "if not exists" begin, the "if exists" begin
    // and the opening BEGIN; a new block must keep the count.
    l.adicionaLiteral("   end ");
    l.adicionaLiteral("END");
    l.adicionaLiteral("END");
}

db::Value hoje() {
    const rtl::DateParts d = rtl::DecodeDate(rtl::Date());
    return db::Date{d.year, d.month, d.day};
}

// Escrita counts as copied, Ignorada as ignored, and SemPasso as neither; SemPasso also moves no
// progress.
enum class Passo { Escrita, Ignorada, SemPasso };

class Copia {
public:
    Copia(ContextoBaixas& c, Copiador& base, bool porValor) : c_(c), base_(base), porValor_(porValor) {}

    // During a whole-document pass this points at that pass's query and then back at the
    // write-off, so the error lines show the row whose batch failed.
    db::Query* escrevendo = nullptr;  // the row whose batch is being built, for the error lines

    Passo uma(db::Query& s, const Periodo& p) {
        ContextoCopia& ctx = c_.copia;
        escrevendo = &s;
        if (inteiroRodou_) ctx.probe(true);
        db::Query& d = ctx.QueryContingencia;
        AbreDestino(d, s, ctx.ajustes.SisCodEmpresaDestino, porValor_);
        // No destination instalment means nothing is written and the row counts as ignored.
        if (d.Eof()) {
            d.Close();
            return Passo::Ignorada;
        }
        const long long qtdeDestino = d.FieldByName("QTDE_PARCELAS").AsInteger();
        const long long qtdeOrigem = s.FieldByName("QTDE_PARCELAS").AsInteger();
        // By document the destination key is the source's own; by value the source customer stays
        // and the rest comes from the destination row.
        Alvo k = alvoDe(s);
        if (porValor_)
            k = {k.cliente, d.FieldByName("serie").AsString(), d.FieldByName("nr_documento").AsString(),
                 d.FieldByName("parcela").AsString()};
        d.Close();
        // Never by value. For example, with 3 source instalments against 1 in the destination,
        // PARCELA 1 or 2 gives SemPasso. PARCELA 3 with VALOR 300 and VALOR_AMORTIZADO 300 copies
        // the whole document, while VALOR_AMORTIZADO 250 gives SemPasso.
        if (!porValor_ && qtdeOrigem > qtdeDestino) {
            // Only the last instalment, fully paid, takes the whole document over.
            if (rtl::StrToInt(s.FieldByName("PARCELA").AsString()) != qtdeOrigem ||
                s.FieldByName("VALOR").AsFloat() > s.FieldByName("VALOR_AMORTIZADO").AsFloat())
                return Passo::SemPasso;
            documentoInteiro(s, p);
            return Passo::Escrita;
        }
        const std::string* reg = nullptr;
        std::string registradora = s.FieldByName("REGISTRADORA").AsString();
        // The source's register falls back to ajustes.Registradora, and the pointer goes out only
        // by value; the local string outlives executa.
        if (registradora.empty()) registradora = c_.ajustes.Registradora;
        if (porValor_ && !registradora.empty()) reg = &registradora;
        std::optional<Caixa> caixa;
        // For example, DINHEIRO 80 plus CHEQUE_AVISTA 20 makes 100 and asks for an entry code; 0
        // plus 0 books no cash entry.
        const double pago = s.FieldByName("DINHEIRO").AsFloat() + s.FieldByName("CHEQUE_AVISTA").AsFloat();
        // A write-off copied before books nothing: no cash-entry code is taken for it (the
        // business database's procedure may advance a counter).
        if (!c_.ajustes.CaixaFinanceiro.empty() && pago != 0 && !baixaCopiada(s, k)) {
            const db::Value dia = hoje();
            caixa = Caixa{NovoCodigoCxaLancto(ctx.QueryContingencia2, ctx.ajustes.SisCodEmpresaDestino,
                                              c_.ajustes.CaixaFinanceiro, rtl::Date()),
                          dia};
        }
        executa(s, k, reg, caixa);
        return Passo::Escrita;
    }

private:
    // This is the same test as the batch's "if not exists" (five key columns plus DATA_PAGAMENTO),
    // run beforehand on QueryContingencia2.
    bool baixaCopiada(db::Query& s, const Alvo& k) {
        ContextoCopia& ctx = c_.copia;
        return ExisteRegistro(ctx.QueryContingencia2, "TBRECBAIXA",
                              {{"EMPRESA", db::Value(ctx.ajustes.SisCodEmpresaDestino)},
                               {"CLIENTE", db::Value(k.cliente)},
                               {"NR_DOCUMENTO", db::Value(k.documento)},
                               {"SERIE", db::Value(k.serie)},
                               {"PARCELA", db::Value(k.parcela)},
                               {"DATA_PAGAMENTO", s.FieldByName("DATA_PAGAMENTO").value()}});
    }

    // Each batch gets its own query, bound by name to the contingency database; fecha must come
    // before executaAtomico.
    void executa(db::Query& s, const Alvo& k, const std::string* reg, const std::optional<Caixa>& caixa) {
        db::Query q("QueryBaixa");
        q.DatabaseName = c_.copia.DatabaseContingencia.DatabaseName;
        Lote l = base_.lote(q, FormaLote::Sequencia, PosicaoTrigger::BlocoProprio);
        escreveLote(l, s, k, c_, reg, caixa);
        l.fecha();
        l.executaAtomico(c_.copia.DatabaseContingencia, base_.traco(kTraco));
    }

    // Every instalment of the source document in the period gets its own batch, with no register
    // movement and no cash entry. Setting inteiroRodou_ makes each later uma call probe(true)
    // first.
    void documentoInteiro(db::Query& s, const Periodo& p) {
        ContextoCopia& ctx = c_.copia;
        inteiroRodou_ = true;
        ctx.probe(false);
        db::Query& doc = ctx.QueryPesquisa;
        AbreDocumentoInteiro(doc, s, c_.ajustes.EmpresaOrigem, p);
        ctx.probe(true);
        for (; !doc.Eof(); doc.Next()) {
            escrevendo = &doc;
            executa(doc, alvoDe(doc), nullptr, std::nullopt);
        }
        doc.Close();
        escrevendo = &s;
    }

    ContextoBaixas& c_;
    Copiador& base_;
    bool porValor_;
    bool inteiroRodou_ = false;
};

}  // namespace

// The period, the count and the open are done inside base.executa, so their failures go through
// the Copiador too. Progress counts only Escrita and Ignorada, so the bar can stop short of the
// total.
ResultadoCopia VerificaBaixas(ContextoBaixas& c, const std::string& DtI, const std::string& DtF, bool PorValor) {
    ContextoCopia& ctx = c.copia;
    std::vector<std::string> erros;
    Copiador base(ctx, {.passo = "Baixas", .paraNaFalha = true, .barra = c.Pg});
    std::error_code ec;
    // The error_code keeps a missing file from throwing.
    std::filesystem::remove(base.traco(kTraco), ec);
    ResultadoCopia resultado = base.executa("TBRECBAIXA", [&](ResultadoCopia& r) {
        const Periodo p = PeriodoDasBaixas(DtI, DtF, c.ajustes.DtHoraUltimaBaixa);
        const std::string& empresa = c.ajustes.EmpresaOrigem;
        ctx.probe(false);
        const long long total = ContaBaixas(ctx.QueryTrabalho, empresa, p, PorValor);
        base.total(total);
        const std::string n = std::to_string(total);
        // With 12 write-offs the label reads "Baixas (12) ->", and after the third counted row it
        // reads "Baixas(12-3) ->".
        if (c.Rotulo) c.Rotulo->setCaption("Baixas (" + n + ") ->");
        ctx.probe(false);
        db::Query& s = ctx.QueryTrabalho;
        AbreBaixas(s, empresa, p, PorValor);
        // An empty selection leaves the lambda with every counter at zero.
        if (s.Eof()) return;
        ctx.probe(true);
        Copia copia(c, base, PorValor);
        int posicao = 0;
        for (; !s.Eof(); s.Next()) {
            ++r.lidos;
            Passo passo;
            try {
                passo = copia.uma(s, p);
            } catch (...) {
                const std::string erro = TextoDoErro();
                db::Query& w = copia.escrevendo ? *copia.escrevendo : s;
                const auto campo = [&](const char* nome) {
                    const db::Field* f = w.FindField(nome);
                    return f ? f->AsString() : std::string();
                };
                erros = {"Erro na baixa : ",
                         "Cliente : " + campo("CLIENTE") + " " + "Serie : " + campo("SERIE") + " " +
                             "Nr.Docto : " + campo("NR_DOCUMENTO") + " " + "Dt. Pagamento: " + campo("DATA_PAGAMENTO"),
                         "Erro Ocorrido : " + erro, ""};
                RegistraFalha(ctx, {}, "Baixas",
                              NomeRegistro("TBRECBAIXA", {{"CLIENTE", db::Value(campo("CLIENTE"))},
                                                          {"SERIE", db::Value(campo("SERIE"))},
                                                          {"NR_DOCUMENTO", db::Value(campo("NR_DOCUMENTO"))},
                                                          {"PARCELA", db::Value(campo("PARCELA"))}}),
                              erro, r);
                // The first failure marks the copy interrupted, and no later write-off is read.
                r.interrompida = true;
                break;
            }
            if (passo == Passo::SemPasso) continue;
            (passo == Passo::Escrita ? r.copiados : r.ignorados) += 1;
            ++posicao;
            if (c.Pg) c.Pg->setPosition(posicao);
            if (c.Rotulo) c.Rotulo->setCaption("Baixas(" + n + "-" + std::to_string(posicao) + ") ->");
            ctx.pump();
        }
        s.Close();
    });
    // `erros` is filled only by the catch; its lines are added between beginUpdate and endUpdate
    // after base.executa has returned.
    if (!erros.empty()) {
        c.MemoLog.lines().beginUpdate();
        for (auto& l : erros) c.MemoLog.lines().add(std::move(l));
        c.MemoLog.lines().endUpdate();
    }
    return resultado;
}

}  // namespace talvex::transfer
