#pragma once
// Dialogs the main window opens whose controls and work arrive with their own operations.
// Until then each is a window with its caption, so the menus open and close them as they will.
#include "platform/vcl/Form.h"

namespace talvex {

// Sets the caption, a fixed border and a centred place.
void PreparaDialogo(vcl::Form& form, const char* name, const char* caption, int width, int height);

struct TFrmFaixaCodigo : vcl::Form {
    TFrmFaixaCodigo() { PreparaDialogo(*this, "FrmFaixaCodigo", "Configurar (Faixa de Codigo)", 520, 320); }
};
struct TFrmRepEstMensal : vcl::Form {
    TFrmRepEstMensal() { PreparaDialogo(*this, "FrmRepEstMensal", "Rep Est Mes", 360, 220); }
};
struct TFrmDifEst : vcl::Form {
    TFrmDifEst() { PreparaDialogo(*this, "FrmDifEst", "Exibe Dif. Est.", 600, 400); }
};
struct TFInvSubst : vcl::Form {
    TFInvSubst() { PreparaDialogo(*this, "FInvSubst", "Relação prod. InvSubst", 420, 260); }
};
struct TFrmMFDBD : vcl::Form {
    TFrmMFDBD() {
        PreparaDialogo(*this, "FrmMFDBD", "Gera MFD - BD (Tabelas : TBPEDIDOMFD e  TBPEDIDOITEMMFD)", 520, 300);
    }
};

}  // namespace talvex
