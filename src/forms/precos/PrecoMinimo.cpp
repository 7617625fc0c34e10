#include "forms/precos/PrecoMinimo.h"

#include "framework/UniUteis.h"
#include "platform/rtl/FloatText.h"

namespace talvex::replication {

double PrecoMinimo(double Preco, double PercMinimo, double PercentualMinimoPadrao) {
    if (PercentualMinimoPadrao == 0) return PercMinimo;
    // The whole price off would sell for nothing; a cent is the least a sale may ask.
    if (PercentualMinimoPadrao >= 100) return 0.01;
    // The difference of two cent values can land beside the cents in binary (1.10 - 0.11 is
    // 0.9900000000000001); the price written is the decimal one.
    return rtl::StrToFloat(rtl::FloatToStr(Preco - Arredonda(Preco * PercentualMinimoPadrao / 100, 2)));
}

}  // namespace talvex::replication
