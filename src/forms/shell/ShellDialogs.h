#pragma once
// Dialogs the main window opens whose controls and work arrive with their own operations.
// Until then each is a window with its caption, so the menus open and close them as they will.
#include "platform/vcl/Form.h"

namespace talvex {

// Sets the caption, a fixed border and a centred place.
void PreparaDialogo(vcl::Form& form, const char* name, const char* caption, int width, int height);

struct TFrmRepEstMensal : vcl::Form {
    TFrmRepEstMensal() { PreparaDialogo(*this, "FrmRepEstMensal", "Rep Est Mes", 360, 220); }
};
struct TFrmMFDBD : vcl::Form {
    TFrmMFDBD() {
        PreparaDialogo(*this, "FrmMFDBD", "Gera MFD - BD (Tabelas : TBPEDIDOMFD e  TBPEDIDOITEMMFD)", 520, 300);
    }
};

}  // namespace talvex
