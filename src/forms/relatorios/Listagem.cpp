#include "forms/relatorios/Listagem.h"

#include "forms/comum/ContextoFerramentas.h"

namespace talvex::tools {

Recolha::Recolha(db::MemTable& t) : t_(t) {
    t_.recreate();
    t_.disableControls();
}

Recolha::~Recolha() { t_.enableControls(); }

void Recolha::linha(std::vector<std::pair<std::string, db::Value>> valores) {
    for (auto& [campo, valor] : valores) {
        if (!valor.is<std::string>()) continue;
        for (const db::Column& c : t_.fields())
            if (c.type == db::FieldType::Text && c.size > 0 && db::SameName(c.name, campo))
                valor = db::Value(Corta(valor.get<std::string>(), static_cast<std::size_t>(c.size)));
    }
    t_.append(valores);
}

report::Relatorio Listagem(const PaginaDeListagem& p) {
    using report::Alinhamento;
    using report::Conteudo;
    report::Relatorio r;
    r.titulo = p.titulo;
    r.cabecalho = {.altura = 13.2,
                   .elementos = {{.conteudo = Conteudo::Texto, .esquerda = p.esquerdaDoTitulo, .topo = 1.3,
                                  .largura = p.larguraDoTitulo, .altura = 5, .texto = p.titulo, .fonte = {10, true},
                                  .alinhamento = Alinhamento::Centro},
                                 {.conteudo = Conteudo::Moldura, .topo = p.topoDaCaixa, .largura = 192.9, .altura = 5}}};
    for (const Cabeca& c : p.cabecas)
        r.cabecalho.elementos.push_back({.conteudo = Conteudo::Texto, .esquerda = c.esquerda, .topo = p.topoDasCabecas,
                                         .largura = c.largura, .altura = 4, .texto = c.texto, .fonte = {9, false},
                                         .alinhamento = Alinhamento::Centro});
    for (double x : p.divisas)
        r.cabecalho.elementos.push_back({.conteudo = Conteudo::Linha, .esquerda = x, .topo = p.topoDaCaixa, .altura = 5});
    r.rodape = {.altura = p.alturaDoRodape,
                .elementos = {{.conteudo = Conteudo::DataHora, .esquerda = p.esquerdaDoMomento, .topo = 4,
                               .largura = 29.1, .altura = 4, .fonte = {9, false}, .alinhamento = Alinhamento::Direita},
                              {.conteudo = Conteudo::Paginas, .esquerda = 156.6, .topo = 4, .largura = 36.2, .altura = 4,
                               .fonte = {9, false}, .alinhamento = Alinhamento::Direita}}};
    return r;
}

}  // namespace talvex::tools
