/*
 * Copies the fiscal books of a period from the official database into the contingency database,
 * one document at a time. Both copies build a Copiador whose error file names the current
 * document, and give it a count and a select over the period's documents. For each document row
 * they check the destination for the key, gather INSERT statements for the document and its child
 * rows (read through `filhas` and `parcelas`) into a Lote, and write it in one transaction. The
 * exit copy may also bring a Z reduction and the linked order, and wraps its statements in a
 * BEGIN…END block so its children can take the new exit's identifier. ReplicaLivrosFiscais runs
 * the entries, then the exits, as the settings tick them.
 */
#include "forms/vendas/LivrosFiscais.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "forms/copiador/Copiador.h"
#include "forms/copiador/Preenchimento.h"
#include "forms/vendas/Venda.h"
#include "framework/SqlLiterals.h"
#include "platform/rtl/DateTime.h"

namespace talvex::transfer {

using namespace copiador;

namespace {

// ---- the column lists, as the statements write them
const std::string kEntrada =
    "EMPRESA,SERIE,NF,FORNECEDOR,DATA_DOC,DATA_ENT,COD_FISCAL,OPERACAO,VALOR_CONTABIL,BASE_CALC_ICMS,BASE_CALC_IPI,"
    "BASE_CALC_ICMS_DIF,VLR_ICMS_DIF,VLR_ICMS,VLR_IPI,ALIQUOTA_ICMS_DIF,ALIQUOTA_ICMS,ALIQUOTA_IPI,USUARIO,ESPECIE,ORIGEM,"
    "TIPO_ENTRADA,PARC_CR_ICMS,CFOP,CHV_NFE,COD_MOD,COD_SIT,CST_ICMS,IND_EMIT,IND_PGTO,VL_ABAT_NT,VL_BC_ICMS_ST,VL_COFINS,"
    "VL_COFINS_ST,VL_DESC,VL_DOC,VL_ICMS_ST,VL_MERC,VL_OPE,VL_OUT_DA,VL_PIS,VL_PIS_ST,VL_RED_BC,COD_OBS,TXT_COMPL,"
    "NATUREZA_OPERACAO,STATUS,IND_FRT,VL_FRT,VL_SEG,IND_OPER,SUB_SERIE,TP_CTe,CHV_CTE_REF,VL_SERV,COD_INF,COD_CTA,PEDIDO";
const std::string kEntradaItens =
    "EMPRESA,SERIE,NF,SEQUENCIA,QUANTIDADE,VALORUNITARIO,ALIQUOTA_ICMS,ALIQUOTA_IPI,VALOR_IPI,OBSERVACAO,CODIGO_PRODUTO,"
    "VL_DESC,IND_MOV,CST_ICMS,CFOP,COD_NAT,ALIQ_ST,IND_APUR,CST_IPI,COD_ENQ,VL_BC_PIS,CST_PIS,ALIQ_PIS,QUANT_BC_PIS,"
    "ALIQ_PIS_REAL,CST_COFINS,VL_BC_COFINS,ALIQ_COFINS,QUANT_BC_COFINS,ALIQ_COFINS_REAL,COD_CTA,VL_BC_ICMS,VL_PIS,"
    "VL_BC_ICMS_ST,VL_BC_IPI,VL_COFINS,VL_ICMS,VL_ICMS_ST,PRODUTO,COR,TAMANHO,FORNECEDOR,VL_ITEM,VALOR_ADICIONAL_UNIT,"
    "VL_FRT,VL_OUT_DA,VL_SEG";
const std::string kEntradaTransporte =
    "EMPRESA,SERIE,NF,DATAEMISSAO,TIPOFRETE,TRANSPORTADORA,CHASSI,VIATRANSPORTE,ESPECIECARGA,MARCACARGA,NUMEROCARGA,"
    "QUANTIDADECARGA,PESOBRUTOCARGA,PESOLIQUIDOCARGA,VL_FRETE,VL_SEG,FORNECEDOR";
const std::string kFreteTotalizador =
    "EMPRESA,ID_FRETETOTALIZADOR,SERIE,NF,FORNECEDOR,CST_ICMS,CFOP,CHASSI,ALIQ_ICMS,VLR_OPR,VLR_BC_ICMS,VL_ICMS,VL_RED_BC,"
    "COD_OBS";
// Carries both the exit's keys (ID_SAIDA and the rest) and the entry's keys. The exit copy
// rewrites ID_SAIDA through a TrocaDeValor, so each invoice points at the destination's exit.
const std::string kFatura =
    "EMPRESA,IND_EMIT,IND_TIT,DESC_TIT,NUM_TIT,QTD_PARC,VL_TIT,ID_FATURA,SERIE_SAIDA,NF_SAIDA,ID_SAIDA,SERIE_ENTRADA,"
    "NF_ENTRADA,FORNECEDOR";
const std::string kParcelas = "EMPRESA,NUM_TIT,NUM_PARC,DT_VCTO,VL_PARC,ID_FATURA";
const std::string kSaida =
    "EMPRESA,SERIE,NF,DATA,CLIENTE,UF,COD_FISCAL,OPERACAO,ESPECIE,VALOR_CONTABIL,BASE_CALC_ICMS,BASE_CALC_IPI,"
    "BASE_CALC_ICMS_DIF,VLR_ICMS_DIF,VLR_ICMS,VLR_IPI,ALIQUOTA_ICMS_DIF,ALIQUOTA_ICMS,ALIQUOTA_IPI,USUARIO,AMORTIZACAO,"
    "ORIGEM,NF_COMPLEMENTAR,DT_DOC,CST_ICMS,COD_SIT,COD_MOD,CNPJ_CPF,CHV_NFE,CFOP,SUBSERIE,COD_CTA,IND_EMIT,IND_PGTO,"
    "STATUS,COD_OBS,TXT_COMPL,VL_ABAT_NT,VL_BC_ICMS_ST,VL_COFINS,VL_COFINS_ST,VL_DESC,VL_DOC,VL_ICMS_ST,VL_MERC,VL_OUT_DA,"
    "VL_PIS,VL_PIS_ST,VL_RED_BC,SERIE_ECF,NUMERO_ECF,VL_OPE,NATUREZA_OPERACAO,PEDIDO,IND_FRT,VL_FRT,VL_SEG,ID_ECFREDUCAO,"
    "NUMERO_COO";
const std::string kSaidaItens =
    "EMPRESA,SERIE,NF,SEQUENCIA,DESCRICAO_PRODUTO,CLASSIFICACAO_FISCAL,SITUACAO_TRIBUTARIA,UNIDADE_MEDIDA,QUANTIDADE,"
    "VALORUNITARIO,ALIQUOTA_ICMS,ALIQUOTA_IPI,VALOR_IPI,OBSERVACAO,CODIGO_PRODUTO,BC_ST_ORIG_DEST,ICMS_ST_REP,ICMS_ST_COMPL,"
    "BC_RET,ICMS_RET,CL_ENQ,VL_UNID,QUANT_PAD,COD_SELO_IPI,QT_SELO_IPI,VL_BC_ICMS,VL_BC_ICMS_ST,VL_DESC,VL_ICMS,VL_ICMS_ST,"
    "ID_SAIDA,PRODUTO,COR,TAMANHO,IND_MOV,CST_ICMS,CFOP,COD_NAT,IND_APUR,CST_IPI,COD_ENQ,VL_BC_PIS,CST_PIS,ALIQ_PIS,"
    "QUANT_BC_PIS,ALIQ_PIS_REAL,CST_COFINS,VL_BC_COFINS,ALIQ_COFINS,QUANT_BC_COFINS,ALIQ_COFINS_REAL,COD_CTA,VL_PIS,"
    "VL_BC_IPI,VL_COFINS,ALIQ_ST,TOTALIZADOR_ECF,AJUSTE_DESCONTO";
const std::string kSaidaTransporte =
    "EMPRESA,SERIE,NF,DATAEMISSAO,TIPOFRETE,TRANSPORTADORA,CHASSI,VIATRANSPORTE,ESPECIECARGA,MARCACARGA,NUMEROCARGA,"
    "QTD_VOL,PESOBRUTOCARGA,PESOLIQUIDOCARGA,VL_FRETE,VL_SEG";
const std::string kReducao =
    "EMPRESA,ID_ECFREDUCAO,SERIE_ECF,CRZ,NRUSUARIO,COO,CRO,DATAMOV,DTHORAEMISSAO,VALORBRUTO,EMITIU_MEMORIAFISCAL,"
    "COO_INICIAL,COO_FINAL,TOTALIZADOR_GERAL";

using Valores = std::vector<std::pair<std::string, db::Value>>;

// The text on `q` with its values, inlined and opened.
void abre(db::Query& q, std::vector<std::string> linhas, const Valores& valores) {
    // One query serves several statements in turn, so it is reset before each new text is set.
    q.Reset();
    q.SQL().setLines(std::move(linhas));
    // The values must be set before Parametros runs, because it writes them into the text. Setting
    // them after would leave the old or empty values inlined.
    for (const auto& [nome, valor] : valores) q.ParamByName(nome).setValue(valor);
    Parametros(q.SQL());
    q.Open();
}

// "INSERT INTO DBA.<tabela> (<colunas>) VALUES (...)" filled from the current row of `linha` and inlined.
std::vector<std::string> insercao(const std::string& tabela, const std::string& colunas, db::Query& linha,
                                  const std::string& destino, const TrocaDeValor& troca = {}) {
    db::SqlText t;
    // The VALUES list is built from the same column list, so columns and values line up by
    // position. `troca` lets a chosen column be written as given text instead of the row's value,
    // such as "@ID_SAIDA" for ID_SAIDA.
    t.setLines({"INSERT INTO DBA." + tabela + " (" + colunas + ")", "VALUES (" + ValoresDasColunas(colunas, troca) + ")"});
    // Fills each placeholder from the field of the same name in the current row of `linha`,
    // passing the destination company code to the fill.
    PreenchePorNome(t, linha, {&destino, RegraObservacao::NaoSeAplica});
    Parametros(t);
    return t.Lines();
}

// Parses a period bound typed by the user and keeps only its year, month and day. Text that is not
// a date throws a runtime_error naming the field. Because `poe` calls this inside the count and
// select callbacks, the throw comes from within base.copia.
db::Value dia(const std::string& texto, const char* campo) {
    const auto d = rtl::TryStrToDate(texto);
    if (!d) throw std::runtime_error(std::string("Período inválido: ") + campo + " \"" + texto + "\" não é uma data");
    const rtl::DateParts p = rtl::DecodeDate(*d);
    return db::Value(db::Date{p.year, p.month, p.day});
}

// The instalments of every invoice of the rows of `faturas` (opened), each invoice's statement
// first: every invoice of a document brings its instalments.
void faturasComParcelas(Lote& l, db::Query& faturas, db::Query& parcelas, const std::string& empresa,
                        const std::string& destino, const TrocaDeValor& troca) {
    // All invoice statements go into the Lot first and their ids are kept. `faturas` is then
    // closed before the instalment reads, so each invoice's row comes before its instalments.
    // Instalments are read by the source company and invoice id. They are inserted without
    // `troca`, since only the invoice rows carry ID_SAIDA.
    std::vector<db::Value> ids;
    for (; !faturas.Eof(); faturas.Next()) {
        l << insercao("TBESFFATURA", kFatura, faturas, destino, troca);
        ids.push_back(faturas.FieldByName("ID_FATURA").value());
    }
    faturas.Close();
    for (const db::Value& id : ids) {
        abre(parcelas, {"SELECT * FROM DBA.TBESFFATURAPARCELAS", "WHERE EMPRESA = :EMPRESA AND id_fatura = :id "},
             {{"EMPRESA", db::Value(empresa)}, {"id", id}});
        for (; !parcelas.Eof(); parcelas.Next()) l << insercao("TBESFFATURAPARCELAS", kParcelas, parcelas, destino);
        parcelas.Close();
    }
}

// What both copies share: the error file, its line per document and the frame's description.
Descricao descricao(const char* passo, vcl::ProgressBar* Pg, db::Query& documentos, bool acrescenta) {
    // The error line names the document's SERIE and NF while `documentos` stands on a row;
    // otherwise it falls back to the record name. The lambda holds `documentos` by reference, so
    // that query must outlive the Copiador. Each caller declares it first.
    return {.passo = passo,
            .progresso = {.barra = Pg},
            .arquivoErros = ArquivoDeErros{
                .nome = kArquivoErroESF,
                .linha =
                    [&documentos](const std::string& registro, const std::string& erro) {
                        // Before the select opens, or after the last row, there is no current
                        // document to name.
                        if (!documentos.Active() || documentos.Eof()) return registro + ": " + erro;
                        return "Erro na nota: " + documentos.FieldByName("SERIE").AsString() + " - " +
                               documentos.FieldByName("NF").AsString() + "(" + erro + ")";
                    },
                .acrescenta = acrescenta,
                .aviso = kAvisoErroESF}};
}

void apagaLog(const AjustesCopia& a, const char* nome) {
    // The error_code overload means a missing log file, or one that cannot be removed, does not
    // stop the copy.
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(a.DirSql) / nome, ec);
}

}  // namespace

ResultadoCopia ReplicaEntradaESF(ContextoCopia& ctx, const std::string& DtI, const std::string& DtF,
                                 vcl::ProgressBar* Pg, bool acrescenta) {
    const AjustesCopia& a = ctx.ajustes;
    const std::string& empresa = a.EmpresaOrigem;
    const std::string& destino = a.SisCodEmpresaDestino;
    // All three queries read the official database; the destination is reached only through
    // `base`.
    db::Query documentos("QueryEntradaESF"), filhas("QueryEntradaESFFilhas"), parcelas("QueryEntradaESFParcelas");
    documentos.DatabaseName = filhas.DatabaseName = parcelas.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    Copiador base(ctx, descricao("Mov. Fis. Entradas", Pg, documentos, acrescenta));
    apagaLog(a, "LogEntradaESF.txt");
    // Both bounds are included, e.g. 01/03 to 31/03 takes documents dated on the 31st.
    const std::string periodo = "WHERE EMPRESA = :EMPRESA AND (DATA_DOC >= :DATA_INI AND DATA_DOC <= :DATA_FIM) ";
    // The count and the select share this, so the progress total and the rows copied cover the
    // same period.
    auto poe = [&](db::Query& q, const std::string& cabeca) {
        q.SQL().setLines({cabeca, periodo});
        q.ParamByName("EMPRESA").setAsString(empresa);
        q.ParamByName("DATA_INI").setValue(dia(DtI, "Data Início"));
        q.ParamByName("DATA_FIM").setValue(dia(DtF, "Data Final"));
        Parametros(q.SQL());
    };
    // Child rows are read under the source company with the current document's series, number and
    // supplier.
    auto chave = [&](const char* serie, const char* nf) {
        return Valores{{"EMPRESA", db::Value(empresa)},
                       {serie, documentos.FieldByName("SERIE").value()},
                       {nf, documentos.FieldByName("NF").value()},
                       {"FORNECEDOR", documentos.FieldByName("FORNECEDOR").value()}};
    };
    return base.copia(
        {.query = &documentos,
         .contagem = [&](db::Query& q) { poe(q, "SELECT COUNT(*) FROM DBA.TBESFENTRADA "); },
         .linhas = [&](db::Query& q) { poe(q, "SELECT * FROM DBA.TBESFENTRADA "); }},
        [&] {
            ctx.probe(true);
            // A document already held under the destination company with the same series, number
            // and supplier is skipped, so running the copy again does not duplicate it.
            if (base.existe("TBESFENTRADA", {{"EMPRESA", db::Value(destino)},
                                             {"SERIE", documentos.FieldByName("SERIE").value()},
                                             {"NF", documentos.FieldByName("NF").value()},
                                             {"FORNECEDOR", documentos.FieldByName("FORNECEDOR").value()}}))
                return Desfecho::Ignorado;
            // Nothing is written until the Lot is complete. A failed child read therefore leaves
            // this document entirely unwritten.
            Lote l(Gatilhos{});
            l << insercao("TBESFENTRADA", kEntrada, documentos, destino);
            const std::string k = "WHERE EMPRESA = :EMPRESA AND SERIE = :SERIE AND NF = :NF AND FORNECEDOR = :FORNECEDOR ";
            ctx.probe(false);
            abre(filhas, {"SELECT * FROM DBA.TBESFENTRADAITENS", k}, chave("SERIE", "NF"));
            for (; !filhas.Eof(); filhas.Next()) l << insercao("TBESFENTRADAITENS", kEntradaItens, filhas, destino);
            filhas.Close();
            // Transport and freight-total rows are copied only when the transport box is ticked.
            if (a.ESFMovTranspEnt) {
                abre(filhas, {"SELECT * FROM DBA.TBESFENTRADATRANSPORTE", k}, chave("SERIE", "NF"));
                for (; !filhas.Eof(); filhas.Next())
                    l << insercao("TBESFENTRADATRANSPORTE", kEntradaTransporte, filhas, destino);
                filhas.Close();
                abre(filhas, {"SELECT * FROM DBA.TBESFENTRADAFRETETOTALIZADOR", k}, chave("SERIE", "NF"));
                for (; !filhas.Eof(); filhas.Next())
                    l << insercao("TBESFENTRADAFRETETOTALIZADOR", kFreteTotalizador, filhas, destino);
                filhas.Close();
            }
            if (a.ESFMovFatEnt) {
                // An entry's invoices are found by SERIE_ENTRADA and NF_ENTRADA plus supplier. An
                // entry gets no new identifier, so no value is swapped.
                abre(filhas,
                     {"SELECT * FROM DBA.TBESFFATURA",
                      "WHERE EMPRESA = :EMPRESA AND SERIE_ENTRADA = :SERIE AND NF_ENTRADA = :NF AND FORNECEDOR = "
                      ":FORNECEDOR "},
                     chave("SERIE", "NF"));
                faturasComParcelas(l, filhas, parcelas, empresa, destino, {});
            }
            // ctx.probe is set to true before the destination is checked or written, and to false
            // before official rows are read.
            ctx.probe(true);
            // The document and all its children are committed together or not at all.
            base.emTransacao([&] { base.grava(l, ""); });
            return Desfecho::Copiado;
        },
        [&] {
            // Errors name the record by the source company's key.
            return NomeRegistro("TBESFENTRADA", {{"EMPRESA", db::Value(empresa)},
                                                 {"SERIE", documentos.FieldByName("SERIE").value()},
                                                 {"NF", documentos.FieldByName("NF").value()},
                                                 {"FORNECEDOR", documentos.FieldByName("FORNECEDOR").value()}});
        });
}

ResultadoCopia ReplicaSaidaESF(ContextoCopia& ctx, const std::string& DtI, const std::string& DtF, vcl::ProgressBar* Pg,
                               bool acrescenta) {
    const AjustesCopia& a = ctx.ajustes;
    const std::string& empresa = a.EmpresaOrigem;
    const std::string& destino = a.SisCodEmpresaDestino;
    db::Query documentos("QuerySaidaESF"), filhas("QuerySaidaESFFilhas"), parcelas("QuerySaidaESFParcelas"),
        sonda("QuerySaidaESFSonda");
    documentos.DatabaseName = filhas.DatabaseName = parcelas.DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    sonda.DatabaseName = ctx.DatabaseContingencia.DatabaseName;
    Copiador base(ctx, descricao("Mov. Fis. Saídas", Pg, documentos, acrescenta));
    apagaLog(a, "LogSaidaESF.txt");
    auto poe = [&](db::Query& q, const std::string& cabeca) {
        q.SQL().setLines({cabeca, "WHERE EMPRESA = :EMPRESA AND (DATA >= :DATA_INI AND DATA <= :DATA_FIM) "});
        q.ParamByName("EMPRESA").setAsString(empresa);
        q.ParamByName("DATA_INI").setValue(dia(DtI, "Data Início"));
        q.ParamByName("DATA_FIM").setValue(dia(DtF, "Data Final"));
        Parametros(q.SQL());
    };
    // Non-null and holding at least one non-space character: "   " counts as empty, " 12" as
    // filled.
    auto preenchido = [](const db::Field& f) {
        return !f.IsNull() && f.AsString().find_first_not_of(' ') != std::string::npos;
    };
    return base.copia(
        {.query = &documentos,
         .contagem = [&](db::Query& q) { poe(q, "SELECT COUNT(*) FROM DBA.TBESFSAIDA "); },
         .linhas = [&](db::Query& q) { poe(q, "SELECT * FROM DBA.TBESFSAIDA "); }},
        [&] {
            const bool ecf = preenchido(documentos.FieldByName("NUMERO_ECF"));
            // A note numbered "000000" is copied only when it carries a printer number. For
            // example, NF "000000" with a blank NUMERO_ECF is skipped.
            if (documentos.FieldByName("NF").AsString() == "000000" && !ecf) return Desfecho::Ignorado;
            // The document's key in the destination: its printer and coupon, or its series and number.
            const Chave k = ecf ? Chave{{"EMPRESA", db::Value(destino)},
                                        {"SERIE_ECF", documentos.FieldByName("SERIE_ECF").value()},
                                        {"NUMERO_ECF", documentos.FieldByName("NUMERO_ECF").value()}}
                                : Chave{{"EMPRESA", db::Value(destino)},
                                        {"SERIE", documentos.FieldByName("SERIE").value()},
                                        {"NF", documentos.FieldByName("NF").value()}};
            // The existence check uses the same key that later reads the new ID back.
            ctx.probe(true);
            if (base.existe("TBESFSAIDA", k)) return Desfecho::Ignorado;
            const db::Value idOrigem = documentos.FieldByName("ID").value();

            // The reduction, the linked order and the document all run inside this one
            // transaction. A throw from any of them leaves the document unwritten.
            base.emTransacao([&] {
                const db::Field& reducao = documentos.FieldByName("ID_ECFREDUCAO");
                // A reduction id of null or 0 means no reduction. An id already present in the
                // destination is not copied again.
                if (!reducao.IsNull() && reducao.AsInteger() != 0 &&
                    !base.existe("TBVENECF_REDUCAO", {{"EMPRESA", db::Value(destino)}, {"ID_ECFREDUCAO", reducao.value()}})) {
                    ctx.probe(false);
                    // The reduction is read under a.SisCodEmpresa, not EmpresaOrigem as the
                    // documents are.
                    abre(filhas, {"SELECT * FROM  DBA.TBVENECF_REDUCAO", "WHERE EMPRESA = :EMPRESA AND ID_ECFREDUCAO = :ID"},
                         {{"EMPRESA", db::Value(a.SisCodEmpresa)}, {"ID", reducao.value()}});
                    if (!filhas.Eof()) {
                        Lote z(Gatilhos{});
                        z << insercao("TBVENECF_REDUCAO", kReducao, filhas, destino);
                        filhas.Close();
                        ctx.probe(true);
                        // The reduction is written in its own Lot, ahead of the document's
                        // statements, within the same transaction.
                        base.grava(z, "");
                    }
                    filhas.Close();
                }
                // The order under a number of the contingency database, which the document carries.
                std::optional<std::string> pedido;
                // A filled PEDIDO has its order copied first. A failure is thrown so the
                // transaction and this document fail together. An empty number returned leaves
                // PEDIDO with the source value.
                if (preenchido(documentos.FieldByName("PEDIDO"))) {
                    const ResultadoVenda v =
                        VerificaVendaEspecifica(ctx, a.SisCodEmpresa, documentos.FieldByName("PEDIDO").AsString(), true);
                    if (!v.copia.ok()) throw FalhaRegistrada(v.copia.primeiroErro);
                    if (!v.pedido.empty()) pedido = v.pedido;
                }

                Lote l(Gatilhos{});
                // BEGIN opens a block that the END after the invoices closes, keeping @ID_SAIDA in
                // scope for every statement of the Lot.
                l << "BEGIN" << "DECLARE @ID_SAIDA INTEGER ";
                l << insercao("TBESFSAIDA", kSaida, documentos, destino, [&](const std::string& n) -> std::optional<std::string> {
                    if (n == "PEDIDO" && pedido) return Literal(db::Value(*pedido));
                    return std::nullopt;
                });
                // Its own identifier, read by its key inside this transaction: no other document's.
                l << "SET @ID_SAIDA = (SELECT MAX(ID) FROM DBA.TBESFSAIDA WHERE " + CondicaoDaChave(k) + ") ";
                // Items and invoices are written with ID_SAIDA = @ID_SAIDA, the destination's
                // identifier. Their source rows are still read by `idOrigem`.
                const TrocaDeValor novoId = [](const std::string& n) -> std::optional<std::string> {
                    if (n == "ID_SAIDA") return "@ID_SAIDA";
                    return std::nullopt;
                };
                ctx.probe(false);
                // Items are matched by the source exit's ID, not by series and number.
                abre(filhas, {"SELECT * FROM DBA.TBESFSAIDAITENS", "WHERE EMPRESA = :EMPRESA AND id_saida = :idSaidaOrigem "},
                     {{"EMPRESA", db::Value(empresa)}, {"idSaidaOrigem", idOrigem}});
                for (; !filhas.Eof(); filhas.Next()) l << insercao("TBESFSAIDAITENS", kSaidaItens, filhas, destino, novoId);
                filhas.Close();
                if (a.ESFTranspSAI) {
                    abre(filhas, {"SELECT * FROM DBA.TBESFSAIDATRANSPORTE", "WHERE EMPRESA = :EMPRESA AND SERIE = :SERIE AND NF = :NF "},
                         {{"EMPRESA", db::Value(empresa)},
                          {"SERIE", documentos.FieldByName("SERIE").value()},
                          {"NF", documentos.FieldByName("NF").value()}});
                    for (; !filhas.Eof(); filhas.Next()) {
                        db::SqlText guarda;
                        // Each transport row is inserted only when the destination has no
                        // transport row for that series and number yet. The guard's values are
                        // filled from the row the same way as the insert.
                        guarda.setLines({"IF NOT EXISTS(SELECT NULL FROM DBA.TBESFSAIDATRANSPORTE WHERE EMPRESA = :EMPRESA AND "
                                         "SERIE = :SERIE AND NF = :NF) BEGIN "});
                        PreenchePorNome(guarda, filhas, {&destino, RegraObservacao::NaoSeAplica});
                        Parametros(guarda);
                        l << guarda << insercao("TBESFSAIDATRANSPORTE", kSaidaTransporte, filhas, destino) << "END";
                    }
                    filhas.Close();
                }
                if (a.ESFMovFatSai) {
                    // An exit's invoices are found by the source exit's id. `novoId` then points
                    // them at the destination's exit.
                    abre(filhas, {"SELECT * FROM DBA.TBESFFATURA", "WHERE EMPRESA = :EMPRESA AND id_saida = :id_saida "},
                         {{"EMPRESA", db::Value(empresa)}, {"id_saida", idOrigem}});
                    faturasComParcelas(l, filhas, parcelas, empresa, destino, novoId);
                }
                l << "END";
                ctx.probe(true);
                base.grava(l, "");
            });
            return Desfecho::Copiado;
        },
        [&] {
            // Errors name the record by the source company and the source exit's ID.
            return NomeRegistro("TBESFSAIDA", {{"EMPRESA", db::Value(empresa)}, {"ID", documentos.FieldByName("ID").value()}});
        });
}

ResultadoCopia ReplicaLivrosFiscais(ContextoCopia& ctx, vcl::Label& rotulo, vcl::ProgressBar& Pg) {
    const AjustesCopia& a = ctx.ajustes;
    ResultadoCopia r;
    rotulo.setCaption("Replicando ent.fis.");
    // Entries run only when their box is ticked; otherwise `r` stays empty and counts as ok.
    if (a.ESFMovEnt) r += ReplicaEntradaESF(ctx, a.DtInicioFiscal, a.DtFinalFiscal, &Pg);
    rotulo.setCaption("Replicando sai.fis.");
    if (a.ESFMovSaida) {
        // This caption replaces the one set just above whenever exits run.
        rotulo.setCaption("Replicando saidas");
        // Both copies write to kArquivoErroESF. `!r.ok()` makes the exit copy append to the file
        // only when the entry copy failed, which keeps the entry copy's lines.
        r += ReplicaSaidaESF(ctx, a.DtInicioFiscal, a.DtFinalFiscal, &Pg, !r.ok());
    }
    // The success caption appears only when neither copy failed.
    rotulo.setCaption(r.ok() ? kLegendaSucesso : kLegendaFalhas);
    return r;
}

}  // namespace talvex::transfer
