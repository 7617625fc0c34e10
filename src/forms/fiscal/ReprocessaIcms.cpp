/*
 * Reruns the contingency database's REPROCESSAICMS procedure over a date range, for one company or
 * for every company. ReprocessaICMS reconnects, reads the dates, and takes the company codes from
 * the official database or from the company field. For each code it first makes sure the procedure
 * exists, then runs it through a batch that switches triggers off around the call. Progress goes
 * to two bars, which are reset at the end whatever happened.
 */
#include "forms/fiscal/ReprocessaIcms.h"

#include <exception>
#include <vector>

#include "forms/copiador/Lote.h"
#include "framework/UniUteis.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"

namespace talvex::tools {

namespace {

// Every company the official database holds, or the one of the company field.
std::vector<std::string> empresas(ContextoReprocessaIcms& c) {
    // The field's number is padded to three digits, so 7 becomes 007.
    if (!c.CheckBoxTodasasEmpresas.checked())
        return {StrZero(static_cast<double>(rtl::StrToInt(c.XTEditEmpresa.text())), 3, 0)};
    db::Query& q = c.QueryTrabalho;
    q.Reset();
    q.SQL().Add("SELECT CODIGO FROM DBA.TBGEREMPRESA ORDER BY CODIGO");
    q.Open();
    std::vector<std::string> codigos;
    for (; !q.Eof(); q.Next()) codigos.push_back(q.Fields(0).AsString());
    q.Close();
    return codigos;
}

void criaProcedimento(ContextoReprocessaIcms& c) {
    db::Query& q = c.QueryContingencia;
    q.Reset();
    q.SQL().setLines({"SELECT * FROM dba.SYSOBJECTS", "WHERE NAME = 'REPROCESSAICMS' "});
    q.Open();
    const bool existe = !q.Eof();
    q.Close();
    // Only a missing procedure is created; one already in the database is kept as it is, even when
    // its text differs from ProcedimentoReprocessaIcms.
    if (existe) return;
    copiador::PoeLiteral(q, ProcedimentoReprocessaIcms());
    q.ExecSQL();
}

// The company's run with the triggers off, written whole or not at all.
void executa(ContextoReprocessaIcms& c, const std::string& empresa, rtl::TDateTime inicio, rtl::TDateTime fim) {
    // The call sits between the trigger-off and trigger-on steps. The whole batch goes to the
    // contingency database as one atomic run for this company alone.
    copiador::Lote lote({c.DesabilitarTrigger, c.SisUsuarioBD});
    lote.desliga("BEGIN \t ");
    lote << "EXECUTE dba.REPROCESSAICMS :empresa,:dataini,:datafim ";
    lote.liga("BEGIN \t ");
    lote.preenche([&](db::SqlText& t) {
        t.ParamByName("empresa").setAsString(empresa);
        t.ParamByName("dataini").setAsDateTime(inicio);
        t.ParamByName("datafim").setAsDateTime(fim);
    });
    db::Query& q = c.QueryContingencia;
    copiador::PoeLiteral(q, lote.linhas());
    copiador::ExecutaAtomico(q, c.DatabaseContingencia, lote.comGatilho(), c.SisUsuarioBD);
}

void zeraBarras(ContextoReprocessaIcms& c) {
    for (vcl::ProgressBar* b : {&c.ProgressBarEmp, &c.ProgressBarUni}) {
        b->setMax(0);
        b->setPosition(0);
    }
}

}  // namespace

bool ReprocessaICMS(ContextoReprocessaIcms& c) {
    const bool todas = c.CheckBoxTodasasEmpresas.checked();
    bool concluiu = false;
    // The first failure stops the loop and shows a message. Companies processed before it keep
    // their results, since each ran as its own unit.
    try {
        c.reconecta();
        const rtl::TDateTime inicio = rtl::StrToDate(c.EditInicio.text());
        const rtl::TDateTime fim = rtl::StrToDate(c.EditFim.text());
        const std::vector<std::string> codigos = empresas(c);
        c.ProgressBarEmp.setMax(static_cast<int>(codigos.size()));
        for (const std::string& codigo : codigos) {
            c.XTEditEmpresa.setText(codigo);
            c.poeEmpresa(codigo, todas);
            c.LabelInfoEmpresa.setCaption("EMPRESA (" + codigo + ") ->");
            criaProcedimento(c);
            executa(c, codigo, inicio, fim);
            c.ProgressBarEmp.stepBy(1);
            c.respira();
        }
        concluiu = true;
    } catch (const std::exception& e) {
        c.Dialogos.messageBox(std::string("Ocorreu erro ao reprocessar ICMS: ") + e.what(), "Validação",
                              vcl::MsgIcon::Information);
    }
    // The end box only after a run that went through every company.
    if (concluiu) c.Dialogos.messageBox("Execucao Finalizada...", "Informação", vcl::MsgIcon::Information);
    zeraBarras(c);
    return concluiu;
}

}  // namespace talvex::tools
