// The minimum price of a price copy, compared as exact doubles: the value written must be the
// decimal price, not its binary neighbour.
#include <gtest/gtest.h>

#include "forms/precos/PrecoMinimo.h"

namespace talvex::replication {
namespace {

struct Caso {
    double padrao, preco, minimoOrigem, esperado;
};

TEST(PrecoMinimoTest, Cases) {
    const Caso casos[] = {
        {0, 19.99, 12.34, 12.34},    // no default: the source's minimum stays
        {0, 19.99, 0, 0},
        {10, 19.99, 12.34, 17.99},   // 19.99 less 2.00
        {10, 1.10, 0, 0.99},         // not 0.9900000000000001
        {12.5, 0.05, 0, 0.04},       // discount 0.00625 rounds to a cent
        {33, 10.10, 0, 6.77},
        {-10, 19.99, 0, 21.99},      // a negative percentage raises the price
        {99, 0, 5, 0},
        {100, 19.99, 12.34, 0.01},
        {150, 19.99, 12.34, 0.01},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(PrecoMinimo(c.preco, c.minimoOrigem, c.padrao), c.esperado)
            << "padrão " << c.padrao << ", preço " << c.preco;
}

}  // namespace
}  // namespace talvex::replication
