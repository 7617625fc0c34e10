// What a run of steps learnt of the destination, kind by kind: learnt in the frame's transaction it
// holds once that commits and is gone when it is undone, learnt in anyone else's it is not kept, and
// nothing is kept outside a run or past its end.
#include <gtest/gtest.h>

#include <functional>

#include "forms/copiador/Lembrancas.h"
#include "support/TempDir.h"

namespace talvex::copiador {
namespace {

// One kind of fact about the destination: how to record it in a Sabido and how to test for it,
// with its name shown in failure traces.
struct Tipo {
    const char* nome;
    std::function<void(Sabido&)> aprende;
    std::function<bool(const Sabido&)> sabe;
};

const CodigoNoDestino kCodigo{"001", "0000009", "002"};
const ItemDePreco kPreco{"001", "1", "0000009", "01", "M", "002"};
const PedidoVisto kPedido{"0000042", PedidoVisto::Cabecalho::DaVenda};

// Each writer and its checker use the same key, so a kind counts as known only if the value
// written is read back.
const Tipo kTipos[] = {
    {"comissionados", [](Sabido& s) { s.comissionados.insert(kCodigo); },
     [](const Sabido& s) { return s.comissionados.contains(kCodigo); }},
    {"clientes", [](Sabido& s) { s.clientes.insert(kCodigo); }, [](const Sabido& s) { return s.clientes.contains(kCodigo); }},
    {"produtosAtualizados", [](Sabido& s) { s.produtosAtualizados.insert(kCodigo); },
     [](const Sabido& s) { return s.produtosAtualizados.contains(kCodigo); }},
    {"precos", [](Sabido& s) { s.precos.insert(kPreco); }, [](const Sabido& s) { return s.precos.contains(kPreco); }},
    {"pedidos", [](Sabido& s) { s.pedidos.insert_or_assign(kCodigo, kPedido); },
     [](const Sabido& s) {
         // For pedidos the stored value must match in both numero and cabecalho, not just exist
         // under the key.
         const auto it = s.pedidos.find(kCodigo);
         return it != s.pedidos.end() && it->second.numero == kPedido.numero && it->second.cabecalho == kPedido.cabecalho;
     }},
    {"registroDasCopias", [](Sabido& s) { s.registroDasCopias = true; }, [](const Sabido& s) { return s.registroDasCopias; }},
};

class LembrancasTest : public ::testing::Test {
protected:
    // Each test opens its own database in a fresh temporary directory.
    void SetUp() override {
        destino.File = dir / "destino.db";
        destino.DatabaseName = "LEMBRANCAS";
        destino.Open();
    }
    void aprende(const Tipo& t) {
        // When guarda gives no Sabido, the fact is dropped. So learning never fails, even when
        // nothing may be kept.
        if (Sabido* s = lembrancas.guarda(destino)) t.aprende(*s);
    }
    // procura applies the kind's check to whatever is kept for destino.
    bool sabe(const Tipo& t) { return lembrancas.procura(destino, t.sabe); }
    // A transaction the frame opens, committed or undone.
    void naTransacaoDoFrame(const Tipo& t, bool confirma) {
        // Lembrancas is told of the transaction before the database opens it. confirmaTransacao
        // follows Commit and is skipped on rollback, and fechaTransacao closes the frame's
        // transaction on both paths.
        lembrancas.abreTransacao();
        destino.StartTransaction();
        EXPECT_FALSE(sabe(t)) << "before it is learnt";
        aprende(t);
        EXPECT_TRUE(sabe(t));
        if (confirma) {
            destino.Commit();
            lembrancas.confirmaTransacao();
        } else {
            destino.Rollback();
        }
        lembrancas.fechaTransacao();
    }

    test::TempDir dir;
    db::Database destino;
    Lembrancas lembrancas;
};

TEST_F(LembrancasTest, EachKindFollowsTheRulesOfTheRun) {
    for (const Tipo& t : kTipos) {
        SCOPED_TRACE(t.nome);
        aprende(t);
        EXPECT_FALSE(sabe(t)) << "outside a run";

        // The first run learns the fact in an undone transaction and then in a committed one, so
        // only the commit makes it known.
        lembrancas.comecaPassos();
        naTransacaoDoFrame(t, false);
        EXPECT_FALSE(sabe(t)) << "undone";
        naTransacaoDoFrame(t, true);
        EXPECT_TRUE(sabe(t)) << "committed";
        lembrancas.terminaPassos();

        lembrancas.comecaPassos();
        EXPECT_FALSE(sabe(t)) << "a run after the one that learnt it";
        // This transaction was opened without abreTransacao, so the fact is not kept even after
        // Commit.
        destino.StartTransaction();
        aprende(t);
        destino.Commit();
        EXPECT_FALSE(sabe(t)) << "learnt in a transaction not the frame's";
        // The same fact learnt with no transaction open is kept at once.
        aprende(t);
        EXPECT_TRUE(sabe(t)) << "outside any transaction";
        lembrancas.terminaPassos();
    }
}

}  // namespace
}  // namespace talvex::copiador
