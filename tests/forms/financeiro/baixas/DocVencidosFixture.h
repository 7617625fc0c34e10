#pragma once
// The due-documents dialog in the write-off tests, over any copy fixture: what the operator does in
// it, the boxes shown and the dialog's table.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/financeiro/baixas/DocVencidos.h"
#include "forms/financeiro/baixas/TFerDocVencidos.h"

namespace talvex::tools::testing {

template <class Base>
class DocVencidosFixture : public Base {
protected:
    // What the operator does in the dialog.
    void noDialogo(std::function<void(TFerDocVencidos&)> f) {
        this->dialogs.onForm("FerDocVencidos", [f](vcl::Form& form) { f(dynamic_cast<TFerDocVencidos&>(form)); });
    }
    // "caption: text" of every box.
    std::vector<std::string> mensagens() {
        std::vector<std::string> m;
        for (const auto& r : this->dialogs.messages()) m.push_back(r.caption + ": " + r.text);
        return m;
    }
    std::size_t dialogosAbertos() {
        std::size_t n = 0;
        for (const auto& r : this->dialogs.records()) n += r.kind == vcl::DialogRecord::Kind::Modal;
        return n;
    }

    std::unique_ptr<db::MemTable> tabela = NovaTabelaDocVencidos();
};

}  // namespace talvex::tools::testing
