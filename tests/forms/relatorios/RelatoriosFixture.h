#pragma once
// The two databases with the schema and the procedures the tools call, a fixed clock, and printed
// reports going to PDF files in the test's folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "forms/copiador/CopiaFixture.h"
#include "platform/report/Saida.h"
#include "platform/report/pdf/Pdf.h"
#include "platform/rtl/DateTime.h"
#include "support/Pdf.h"
#include "support/Scripts.h"

namespace talvex::tools::testing {

using transfer::testing::Rows;

class RelatoriosFixture : public transfer::testing::CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        const auto procedimentos = std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / "procedures.sql";
        for (db::Database* d : {&oficial, &contingencia}) test::runScript(d->connection(), procedimentos);
        rtl::SetClock([] { return rtl::EncodeDate(2026, 12, 10) + rtl::EncodeTime(14, 30, 5, 0); });
        saida_ = std::make_unique<report::pdf::SaidaPdf>(dir / "Relatorios");
        usa_ = std::make_unique<report::UsaSaida>(*saida_);
    }
    void TearDown() override {
        usa_.reset();
        rtl::SetClock(nullptr);
        CopiaFixture::TearDown();
    }
    std::vector<std::string> mensagens() {
        std::vector<std::string> m;
        for (const auto& r : dialogs.messages()) m.push_back(r.caption + ": " + r.text);
        return m;
    }
    // The report printed last, as text.
    std::string impresso() { return test::TextoDoPdf(saida().ultimo()); }
    const report::pdf::SaidaPdf& saida() const { return *saida_; }

private:
    std::unique_ptr<report::pdf::SaidaPdf> saida_;
    std::unique_ptr<report::UsaSaida> usa_;
};

}  // namespace talvex::tools::testing
