#pragma once
// The copy fixture plus what the customer copy reads: its settings, the customer group's check
// boxes and the official query component for customers.
#include <optional>

#include "forms/transfer/Cliente.h"
#include "forms/transfer/CopiaFixture.h"

namespace talvex::transfer::testing {

class ClienteFixture : public CopiaFixture {
protected:
    void SetUp() override {
        CopiaFixture::SetUp();
        QueryCliente.DatabaseName = "OFICIAL";
    }
    ContextoCliente& cliente() {
        c_.reset();
        c_.emplace(ContextoCliente{ctx, ajustes, QueryCliente, CheckBoxCliAtualizar, CheckBoxRepCliente});
        return *c_;
    }
    ResultadoCopia copia(const std::string& codigo, bool vexFC = false) {
        return VerificaCliente(cliente(), "001", codigo, false, false, vexFC);
    }

    AjustesCliente ajustes;
    db::Query QueryCliente{"QueryCliente"};
    vcl::CheckBox CheckBoxCliAtualizar, CheckBoxRepCliente;

private:
    std::optional<ContextoCliente> c_;
};

}  // namespace talvex::transfer::testing
