/*
 * Lays out a report over a data set as pages of placed marks. Compositor goes through the rows
 * once. For each row it finds the outermost group whose key changed, prints the footers of the
 * groups that close and the headers of the groups that open, then the detail band. Each page's
 * header and footer are drawn as the page opens and closes. Page-number marks are noted per page
 * and filled in a second pass, once the number of pages is known.
 */
#include "platform/report/Documento.h"

#include <cstdint>

#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatFloat.h"

namespace talvex::report {

namespace {

// The three numeric kinds become double; any other value counts as 0.
double numero(const db::Value& v) {
    if (v.is<double>()) return v.get<double>();
    if (v.is<std::int64_t>()) return static_cast<double>(v.get<std::int64_t>());
    if (v.is<db::Decimal>()) return v.get<db::Decimal>().toDouble();
    return 0;
}

bool ehNumero(const db::Value& v) { return v.is<double>() || v.is<std::int64_t>() || v.is<db::Decimal>(); }

// Where the rows of each group start and end: [inicio, fim) per row's group, outermost first.
struct Faixa {
    int inicio = 0, fim = 0;
};

class Compositor {
public:
    // base_ is the page height less the bottom margin and the page footer's height: the lowest
    // point the body may reach.
    Compositor(const Relatorio& r, const db::DataSet& d, rtl::TDateTime agora)
        : r_(r), d_(d), agora_(agora), base_(r.altura - r.margem - alturaDe(r.rodape)) {}

    Documento compoe() {
        Documento doc{r_.titulo, r_.largura, r_.altura, {}};
        doc_ = &doc;
        novaPagina();
        const int n = d_.recordCount();
        std::vector<Faixa> abertos(r_.grupos.size());
        for (int row = 0; row < n; ++row) {
            // The outermost group whose field changed here closes with every group inside it.
            std::size_t quebra = r_.grupos.size();
            // Keys are compared as text, and on row 0 every group opens; with groups by state then
            // city, a change of city alone gives quebra 1.
            for (std::size_t g = 0; g < r_.grupos.size(); ++g)
                if (row == 0 || chave(g, row) != chave(g, row - 1)) {
                    quebra = g;
                    break;
                }
            // Footers print innermost first, each over its group's rows, with the group's last row
            // supplying the field values.
            if (row > 0)
                for (std::size_t g = r_.grupos.size(); g-- > quebra;)
                    banda(r_.grupos[g].rodape, abertos[g], abertos[g].fim - 1);
            for (std::size_t g = quebra; g < r_.grupos.size(); ++g) {
                // The group's end is found ahead of time, so a header's sums and the keep-together
                // check know every row of the group.
                abertos[g] = {row, fimDoGrupo(g, row)};
                const Grupo& grupo = r_.grupos[g];
                if (grupo.mantemJunto) {
                    const double inteiro = alturaDoGrupo(g, abertos[g]);
                    // A group kept together moves to a new page only when it does not fit the
                    // space left but would fit an empty body; a taller group starts where it is.
                    if (inteiro > livre() && inteiro <= base_ - corpo_) novaPagina();
                }
                // A header never stays alone at the foot of a page.
                if (alturaDe(grupo.cabecalho) + alturaDe(r_.detalhe) > livre()) novaPagina();
                banda(grupo.cabecalho, abertos[g], row);
            }
            banda(r_.detalhe, {row, row + 1}, row);
        }
        // After the last row every open group closes, innermost first; with no rows no group was
        // ever opened.
        if (n > 0)
            for (std::size_t g = r_.grupos.size(); g-- > 0;) banda(r_.grupos[g].rodape, abertos[g], n - 1);
        banda(r_.resumo, {0, n}, n - 1);
        fechaPagina();
        // The second pass: now that the count is known.
        const std::string total = std::to_string(doc.paginas.size());
        // Fills each page-number mark, so the second of three pages reads "Página 2 de 3".
        for (std::size_t p = 0; p < doc.paginas.size(); ++p)
            for (std::size_t i : paginacao_[p])
                doc.paginas[p].tracos[i].texto = "Página " + std::to_string(p + 1) + " de " + total;
        return doc;
    }

private:
    // A hidden band takes no height.
    static double alturaDe(const Banda& b) { return b.visivel ? b.altura : 0; }
    double livre() const { return base_ - y_; }

    std::string chave(std::size_t g, int row) const { return d_.value(row, r_.grupos[g].campo).toText(); }
    int fimDoGrupo(std::size_t g, int row) const {
        int fim = row + 1;
        while (fim < d_.recordCount()) {
            bool igual = true;
            // A row stays in the group only while this group's key and every outer key still equal
            // those of the group's first row.
            for (std::size_t h = 0; h <= g && igual; ++h) igual = chave(h, fim) == chave(h, row);
            if (!igual) break;
            ++fim;
        }
        return fim;
    }
    double alturaDoGrupo(std::size_t g, Faixa f) const {
        double h = 0;
        for (std::size_t i = g; i < r_.grupos.size(); ++i)
            h += alturaDe(r_.grupos[i].cabecalho) + alturaDe(r_.grupos[i].rodape);
        // Counts each header and footer from this group inward once, plus one detail height per
        // row: 10 rows, detail 5, header 8 and footer 6 give 64.
        return h + alturaDe(r_.detalhe) * (f.fim - f.inicio);
    }

    void novaPagina() {
        // An open page is closed first, so its footer is drawn.
        if (pagina_) fechaPagina();
        doc_->paginas.emplace_back();
        paginacao_.emplace_back();
        pagina_ = &doc_->paginas.back();
        y_ = r_.margem;
        desenha(r_.cabecalho, {}, -1);
        // corpo_ marks the top of the body, which banda uses to tell whether a page's body is
        // still empty.
        corpo_ = y_;
    }
    void fechaPagina() {
        // The footer is drawn at base_, and y_ is then put back.
        const double y = y_;
        y_ = base_;
        desenha(r_.rodape, {}, -1);
        y_ = y;
        pagina_ = nullptr;
    }

    // A band at the current height, on a new page when it does not fit. Its fields read `row`: a
    // group's header its first row, a footer the last one.
    void banda(const Banda& b, Faixa f, int row = -1) {
        if (!b.visivel) return;
        // A band that does not fit moves to a new page only when the body already holds something;
        // on an empty body it is drawn even if it overflows, so a band too tall for any page does
        // not open pages without end.
        if (b.altura > livre() && y_ > corpo_) novaPagina();
        desenha(b, f, row);
    }

    void desenha(const Banda& b, Faixa f, int row) {
        if (!b.visivel) return;
        for (const Elemento& e : b.elementos) {
            Traco t{Traco::Tipo::Texto, r_.margem + e.esquerda, y_ + e.topo, e.largura, e.altura, {}, e.fonte,
                    e.alinhamento};
            switch (e.conteudo) {
            case Conteudo::Texto: t.texto = e.texto; break;
            case Conteudo::Campo: t.texto = TextoDoValor(d_.value(row, e.texto), e.formato); break;
            case Conteudo::Soma: {
                double s = 0;
                for (int i = f.inicio; i < f.fim; ++i) s += numero(d_.value(i, e.texto));
                t.texto = TextoDoValor(db::Value(s), e.formato);
                break;
            }
            case Conteudo::DataHora: t.texto = rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", agora_); break;
            // Notes the mark's index on the current page; its text stays empty until compoe fills
            // it in.
            case Conteudo::Paginas: paginacao_.back().push_back(pagina_->tracos.size()); break;
            case Conteudo::Linha: t.tipo = Traco::Tipo::Linha; break;
            case Conteudo::Moldura: t.tipo = Traco::Tipo::Moldura; break;
            }
            pagina_->tracos.push_back(std::move(t));
        }
        // The next band starts below this one by the band's height, wherever its elements were
        // placed.
        y_ += b.altura;
    }

    const Relatorio& r_;
    const db::DataSet& d_;
    rtl::TDateTime agora_;
    const double base_;  // where the page footer starts
    Documento* doc_ = nullptr;
    Pagina* pagina_ = nullptr;
    std::vector<std::vector<std::size_t>> paginacao_;  // per page, the page-number texts
    double y_ = 0;
    double corpo_ = 0;  // below the page header
};

}  // namespace

std::string TextoDoValor(const db::Value& v, const std::string& formato) {
    // A null value gives empty text. Numbers use formato when one is given and FloatToStr when
    // not, and dates and the date part of timestamps use DateToStr.
    if (v.isNull()) return {};
    if (ehNumero(v)) return formato.empty() ? rtl::FloatToStr(numero(v)) : rtl::FormatFloat(formato, numero(v));
    if (v.is<db::Date>()) {
        const db::Date& d = v.get<db::Date>();
        return rtl::DateToStr(rtl::EncodeDate(d.year, d.month, d.day));
    }
    if (v.is<db::Timestamp>()) {
        const db::Date& d = v.get<db::Timestamp>().date;
        return rtl::DateToStr(rtl::EncodeDate(d.year, d.month, d.day));
    }
    return v.toText();
}

Documento Compoe(const Relatorio& r, const db::DataSet& dados, rtl::TDateTime agora) {
    // Each Compositor composes one document and is then dropped.
    return Compositor(r, dados, agora).compoe();
}

}  // namespace talvex::report
