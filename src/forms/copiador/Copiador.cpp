#include "forms/copiador/Copiador.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "forms/copiador/Catalogo.h"
#include "framework/SqlLiterals.h"
#include "platform/arquivo/Gravacao.h"
#include "platform/processo/Parada.h"

namespace talvex::copiador {

namespace {
// Rows (and single records) of copies under way on this thread: a copy one of them calls runs inside it.
thread_local int linhasEmCurso = 0;
struct LinhaEmCurso {
    LinhaEmCurso() { ++linhasEmCurso; }
    ~LinhaEmCurso() { --linhasEmCurso; }
    LinhaEmCurso(const LinhaEmCurso&) = delete;
    LinhaEmCurso& operator=(const LinhaEmCurso&) = delete;
};
}  // namespace

std::string TextoDaParada() {
    const std::string sinal = processo::NomeDaParada();
    return std::string(kExecucaoInterrompida) + (sinal.empty() ? "" : " (" + sinal + ")");
}

std::function<std::string(long long, long long)> Contador(std::string prefixo) {
    return [prefixo = std::move(prefixo)](long long n, long long total) {
        return prefixo + std::to_string(n) + " de " + std::to_string(total);
    };
}

// Where a walk over rows stands: rows handed on, the count and, in a file, the current row's place.
struct Copiador::Percurso {
    long long n = 0;
    long long total = 0;
    long long posicao = 0;  // 0: the caption counts the rows handed on
    // The rows copied that the destination has committed, and how its group stood when last seen.
    long long confirmados = 0;
    db::GroupState grupo;
};

Copiador::Copiador(ContextoCopia& c, Descricao d) : ctx(c), d_(std::move(d)) {
    if (d_.destino == Destino::Oficial) {
        loteOficial_.emplace("QueryOficial");
        loteOficial_->DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    }
    grupo_.emplace(destino());
}

Copiador::~Copiador() {
    // What the copy kept for its traces, now that no later batch of it can take its place.
    auto guardados = std::move(ctx.execucao->guardados);
    ctx.execucao->guardados.clear();
    for (auto& [arquivo, texto] : guardados) {
        try {
            escreveTraco(arquivo, texto);
        } catch (...) {
        }
    }
}

db::Database& Copiador::destino() const {
    return d_.destino == Destino::Oficial ? ctx.DatabaseBDQuorvel : ctx.DatabaseContingencia;
}

db::Query& Copiador::consulta() { return loteOficial_ ? *loteOficial_ : ctx.QueryContingencia; }

Gatilhos Copiador::gatilhos() const { return {ajustes().DesabilitarTrigger, ajustes().SisUsuarioBD}; }

// ---------------------------------------------------------------- progress

void Copiador::inicia() {
    const Progresso& p = d_.progresso;
    if (p.rotulo && !p.legenda.empty()) p.rotulo->setCaption(p.legenda);
    if (!p.barra) return;
    if (p.mostraBarra) {
        p.barra->show();
        p.barra->setMin(0);
        p.barra->setMax(0);
    }
    p.barra->setPosition(0);
}

void Copiador::termina(const ResultadoCopia& r) {
    const Progresso& p = d_.progresso;
    if (p.barra && p.mostraBarra) p.barra->hide();
    vcl::ProgressBar* barra = p.barraDoFim ? p.barraDoFim : p.barra;
    if (barra && p.zeraBarra) {
        barra->setMax(0);
        barra->setPosition(0);
    }
    vcl::Label* rotulo = p.rotuloDoFim ? p.rotuloDoFim : p.rotulo;
    if (rotulo && p.fim) rotulo->setCaption(r.ok() ? *p.fim : kLegendaFalhas);
}

void Copiador::total(long long linhas) {
    if (d_.progresso.barra) d_.progresso.barra->setMax(static_cast<int>(linhas));
}

// ---------------------------------------------------------------- the copy

ResultadoCopia Copiador::percorre(const std::string& registro,
                                  const std::function<void(ResultadoCopia&, Percurso&)>& corpo,
                                  const std::function<void(ResultadoCopia&)>& depois) {
    ResultadoCopia r;
    Percurso p;
    p.grupo = destino().groupState();
    ResultadoCopia* fora = atual_;
    atual_ = &r;
    inicia();
    std::optional<Transacao> transacao, oficial;
    bool confirmada = false;
    try {
        if (d_.transacao && d_.transacaoOficial) {
            // A result left open reads an older state of its database, and on the embedded engine
            // such a connection cannot begin writing once another has written since.
            for (db::Query* q : {&ctx.QueryPesquisa, &ctx.QueryTrabalho, &ctx.QueryTrabalhoProduto, &ctx.QueryCor,
                                 &ctx.QueryCliente, &ctx.QueryForProd, &ctx.QueryPrecoOF, &ctx.QueryContingencia,
                                 &ctx.QueryContingencia2, &ctx.QueryForProdCont, &ctx.QueryPrecoFC})
                q->Close();
        }
        // each pass of a copy in a group of its own
        if (!grupo_) grupo_.emplace(destino());
        if (d_.transacao) transacao.emplace(destino());
        if (d_.transacao && d_.transacaoOficial) oficial.emplace(ctx.DatabaseBDQuorvel);
        corpo(r, p);
        if (transacao) {
            if (r.ok()) {
                transacao->confirma();
                confirmada = true;
                // The destination first: an official commit that fails now leaves what the
                // destination holds as the record of what was done, never the official side twice.
                if (oficial) {
                    try {
                        oficial->confirma();
                    } catch (...) {
                        registra(r, registro + " (banco oficial, depois da contingência gravada)", TextoDoErro());
                    }
                }
            } else {
                r.copiados = 0;  // undone with the transaction
                transacao->desfaz();
            }
        }
        encerraGrupo();
    } catch (const FalhaRegistrada& e) {
        // The called copy has written its own line.
        r.falhou(e.what());
        r.interrompida = true;
    } catch (const FalhaDoRegistro& e) {
        registra(r, e.registro, e.what(), e.semCaixa);
        r.interrompida = true;
    } catch (...) {
        falha(r, registro);
        r.interrompida = true;
    }
    if (transacao && r.copiados && !r.ok()) r.copiados = 0;
    oficial.reset();
    transacao.reset();  // undone unless confirmed
    if (grupo_) {
        // A copy that stopped early: what it wrote is committed now, while its count can still say so.
        try {
            encerraGrupo();
        } catch (...) {
            falha(r, registro);
            r.interrompida = true;
        }
    }
    acompanhaGrupo(r, p, r.copiados);
    if (d_.transacao && !confirmada && desligou_) religaDepoisDeDesfeita(r);
    if (depois) depois(r);
    atual_ = fora;
    gravaArquivoDeErros(r);
    termina(r);
    return r;
}

ResultadoCopia Copiador::copia(const Selecao& s, const std::function<Desfecho()>& linha,
                               const std::function<std::string()>& registro) {
    db::Query& q = s.query ? *s.query : ctx.QueryTrabalho;
    const Progresso& pg = d_.progresso;
    // On again at the end on every way out; off only once the selection has rows.
    std::optional<TriggersDesligados> triggers;
    if (d_.gatilho == Gatilho::LigaAoFim)
        triggers.emplace(ctx.QueryContingencia, ajustes().SisUsuarioBD, false, d_.textoGatilho,
                         ajustes().DesabilitarTrigger);
    ResultadoCopia r = percorre(d_.registro, [&](ResultadoCopia& res, Percurso& p) {
        if (s.prepara && !s.prepara()) return;
        if (s.contagem) {
            try {
                q.Reset();
                s.contagem(q);
                for (q.Open(); !q.Eof(); q.Next()) p.total += q.Fields(0).AsInteger();  // one count per part
                q.Close();
            } catch (...) {
                p.total = 0;
            }
            total(p.total);
            if (pg.rotulo && pg.legendaDoTotal) pg.rotulo->setCaption(pg.legendaDoTotal(p.total));
        }
        q.Reset();
        s.linhas(q);
        if (!s.traco.empty()) salva(q.SQL(), s.traco);
        q.Open();
        if (s.contaLinhas) p.total = q.RecordCount();
        if (s.antes) {
            for (; !q.Eof(); q.Next()) s.antes(q);
            q.First();
        }
        if (s.contaLinhas) {
            total(p.total);
            if (pg.barra) pg.barra->setPosition(0);
        }
        if (!q.Eof() && d_.gatilho == Gatilho::EmVolta)
            triggers.emplace(consulta(), ajustes().SisUsuarioBD, ajustes().DesabilitarTrigger, d_.textoGatilho);
        for (; !q.Eof(); q.Next())
            if (!umaLinha(res, p, linha, registro)) break;
        q.Close();
        if (s.depois && !res.interrompida) s.depois(res);
        if (!d_.transacao) ligaDeNovo(triggers, res);
    }, [&](ResultadoCopia& res) {
        // A switch back inside the transaction would be undone with it.
        if (d_.transacao) ligaDeNovo(triggers, res);
    });
    q.Close();
    return r;
}

ResultadoCopia Copiador::copia(long long linhas, const std::function<Desfecho(long long)>& linha,
                               const std::function<std::string(long long)>& registro,
                               const std::function<void(const ResultadoCopia&)>& depois) {
    return percorre(d_.registro, [&](ResultadoCopia& res, Percurso& p) {
        p.total = linhas;
        total(linhas);
        std::optional<TriggersDesligados> triggers;
        if (linhas > 0 && d_.gatilho != Gatilho::NosLotes) {
            triggers.emplace(consulta(), ajustes().SisUsuarioBD,
                             d_.gatilho == Gatilho::EmVolta && ajustes().DesabilitarTrigger, d_.textoGatilho,
                             ajustes().DesabilitarTrigger);
            desligou_ = desligou_ || (d_.gatilho == Gatilho::EmVolta && ajustes().DesabilitarTrigger);
        }
        for (long long i = 0; i < linhas; ++i) {
            p.posicao = i + 1;
            if (!umaLinha(res, p, [&] { return linha(i); }, [&] { return registro(i); })) break;
        }
        if (depois && !res.interrompida) depois(res);
        if (triggers) {
            try {
                triggers->liga();
            } catch (...) {
                falha(res, kRegistroGatilho);
            }
        }
    });
}

ResultadoCopia Copiador::um(const std::string& registro, const std::function<Desfecho()>& corpo) {
    const LinhaEmCurso emCurso;
    return percorre(registro, [&](ResultadoCopia& r, Percurso&) {
        r.lidos = 1;
        std::optional<TriggersDesligados> triggers;
        if (d_.gatilho != Gatilho::NosLotes) {
            ctx.probe(d_.destino == Destino::Contingencia);
            triggers.emplace(consulta(), ajustes().SisUsuarioBD,
                             d_.gatilho == Gatilho::EmVolta && ajustes().DesabilitarTrigger, d_.textoGatilho,
                             ajustes().DesabilitarTrigger);
            desligou_ = desligou_ || (d_.gatilho == Gatilho::EmVolta && ajustes().DesabilitarTrigger);
        }
        switch (corpo()) {
        case Desfecho::Copiado: r.copiados = 1; break;
        case Desfecho::Ignorado: r.ignorados = 1; break;
        case Desfecho::SemPasso: r.lidos = 0; break;  // nothing there to read
        }
        if (triggers) triggers->liga();
    });
}

void Copiador::religaDepoisDeDesfeita(ResultadoCopia& r) {
    try {
        TriggerAvulso(consulta(), ajustes().SisUsuarioBD, true, d_.textoGatilho);
    } catch (...) {
        falha(r, kRegistroGatilho);
    }
}

void Copiador::ligaDeNovo(std::optional<TriggersDesligados>& triggers, ResultadoCopia& r) {
    if (!triggers) return;
    try {
        triggers->liga();
    } catch (...) {
        falha(r, kRegistroGatilho);
    }
}

bool Copiador::umaLinha(ResultadoCopia& r, Percurso& p, const std::function<Desfecho()>& linha,
                        const std::function<std::string()>& registro) {
    // A stop asked of the process ends the copy between two of its rows, never inside one: a copy
    // that a row calls goes to its end, and the row with it.
    if (linhasEmCurso == 0 && processo::ParadaPedida()) {
        r.falhou(TextoDaParada());
        r.parada = r.interrompida = true;
        return false;
    }
    const LinhaEmCurso emCurso;
    const Progresso& pg = d_.progresso;
    // However the row ends, also when the loss of its group ends the copy.
    struct Acompanha {
        Copiador& c;
        ResultadoCopia& r;
        Percurso& p;
        long long antes;
        ~Acompanha() { c.acompanhaGrupo(r, p, antes); }
    } acompanha{*this, r, p, r.copiados};
    auto passo = [&] {
        ++p.n;
        if (pg.barra) pg.barra->stepBy(1);
        if (pg.rotulo && pg.legendaDaLinha) pg.rotulo->setCaption(pg.legendaDaLinha(p.posicao ? p.posicao : p.n, p.total));
        ctx.pump();
    };
    if (!pg.depoisDaLinha) passo();
    else ctx.pump();
    ++r.lidos;
    Desfecho d;
    try {
        d = linha();
    } catch (const db::TransactionLost&) {
        throw;  // the rows before it are undone too: the copy ends here
    } catch (const FalhaRegistrada& e) {
        r.falhou(e.what());
        if (d_.arquivoErros) {
            std::string nome;
            try {
                nome = registro();
            } catch (...) {
                nome = "registro " + std::to_string(r.lidos);
            }
            anotaNoArquivo(nome, e.what());
        }
        const bool para = d_.paraNaFalha && !e.segue;
        r.interrompida = r.interrompida || para;
        return !para;
    } catch (const FalhaDoRegistro& e) {
        registra(r, e.registro, e.what(), e.semCaixa);
        r.interrompida = r.interrompida || d_.paraNaFalha;
        return !d_.paraNaFalha;
    } catch (...) {
        std::string nome;
        try {
            nome = registro();
        } catch (...) {
            nome = "registro " + std::to_string(r.lidos);
        }
        falha(r, nome);
        r.interrompida = r.interrompida || d_.paraNaFalha;
        return !d_.paraNaFalha;
    }
    switch (d) {
    case Desfecho::Copiado: ++r.copiados; break;
    case Desfecho::Ignorado: ++r.ignorados; break;
    case Desfecho::SemPasso: return true;
    }
    if (pg.depoisDaLinha) passo();
    return true;
}

void Copiador::encerraGrupo() {
    if (!grupo_) return;
    struct Solta {
        std::optional<db::CommitGroup>& g;
        ~Solta() { g.reset(); }
    } solta{grupo_};
    grupo_->end();
}

void Copiador::acompanhaGrupo(ResultadoCopia& r, Percurso& p, long long copiadosAntes) {
    const db::GroupState g = destino().groupState();
    if (g.losses != p.grupo.losses || g.generation != p.grupo.generation) {
        // The rows counted since the last commit were undone with their group.
        r.copiados = p.confirmados;
    } else if (!g.pending) {
        p.confirmados = r.copiados;
    } else if (g.commits != p.grupo.commits) {
        // Committed inside this row: the rows before it stand whole.
        p.confirmados = copiadosAntes;
    }
    p.grupo = g;
}

void Copiador::confirma() {
    if (!grupo_) return;
    grupo_->end();
    grupo_.emplace(destino());
}

// ---------------------------------------------------------------- failures

void Copiador::registra(ResultadoCopia& r, const std::string& registro, const std::string& erro, bool semCaixa) {
    Falha canal = d_.canal;
    if (semCaixa) canal.canal = CanalFalha::LogExecucao;
    RegistraFalha(ctx, canal, d_.passo, registro, erro, r);
    anotaNoArquivo(registro, erro);
}

void Copiador::anotaNoArquivo(const std::string& registro, const std::string& erro) {
    if (!d_.arquivoErros) return;
    const ArquivoDeErros& a = *d_.arquivoErros;
    linhasDoArquivo_.push_back(a.linha ? a.linha(registro, erro) : d_.passo + " - " + registro + ": " + erro);
}

// Written whole or not at all; one that cannot be written is a failure of its own in the run log.
void Copiador::gravaArquivoDeErros(ResultadoCopia& r) {
    if (!d_.arquivoErros || linhasDoArquivo_.empty()) return;
    const ArquivoDeErros& a = *d_.arquivoErros;
    const std::filesystem::path arquivo = std::filesystem::path(ajustes().DirLogs) / a.nome;
    try {
        std::string texto;
        if (a.acrescenta && std::filesystem::exists(arquivo)) {
            std::ifstream in(arquivo, std::ios::binary);
            std::ostringstream antes;
            if (!(antes << in.rdbuf())) throw std::runtime_error("Não foi possível ler o arquivo " + arquivo.string());
            texto = antes.str();
        }
        texto += db::TextOfLines(linhasDoArquivo_);
        linhasDoArquivo_.clear();
        if (ajustes().DirLogs.empty()) throw std::runtime_error("a pasta Logs não foi informada");
        std::filesystem::create_directories(arquivo.parent_path());
        arquivo::GravaSubstituindo(arquivo, texto, 0600);
    } catch (...) {
        RegistraFalha(ctx, {}, d_.passo, a.nome, TextoDoErro(), r);
        return;
    }
    if (!a.aviso.empty()) ctx.Dialogos.messageBox(a.aviso, a.legendaAviso, vcl::MsgIcon::Information);
}

void Copiador::falha(ResultadoCopia& r, const std::string& registro) {
    try {
        throw;
    } catch (const FalhaRegistrada& e) {
        r.falhou(e.what());
    } catch (const FalhaDoRegistro& e) {
        registra(r, e.registro, e.what(), e.semCaixa);
    } catch (...) {
        registra(r, registro, TextoDoErro());
    }
}

void Copiador::falha(const std::string& registro) {
    ResultadoCopia fora;
    falha(atual_ ? *atual_ : fora, registro);
}

void Copiador::somaFalhas(const ResultadoCopia& chamada) {
    if (!atual_) return;
    for (long long i = 0; i < chamada.falhas; ++i) atual_->falhou(chamada.primeiroErro);
}

// ---------------------------------------------------------------- writing

void Copiador::salva(const std::string& texto, const std::string& nome) {
    if (nome.empty()) return;
    const std::filesystem::path arquivo = traco(nome);
    ctx.execucao->guardados.erase(arquivo);
    escreveTraco(arquivo, texto);
}

void Copiador::escreveTraco(const std::filesystem::path& arquivo, const std::string& texto) {
    try {
        // One open file per trace for the run: a copy of thousands of records rewrites it as often.
        std::unique_ptr<arquivo::Regravavel>& aberto = ctx.execucao->tracos[arquivo];
        if (!aberto) {
            std::error_code ec;
            if (arquivo.has_parent_path()) std::filesystem::create_directories(arquivo.parent_path(), ec);
            aberto = std::make_unique<arquivo::Regravavel>(arquivo);
        }
        aberto->grava(texto);
    } catch (...) {
        if (ctx.execucao->tracoAvisado) return;
        ctx.execucao->tracoAvisado = true;
        Loga(ctx.MemoLogExecucao, "Aviso - Sqls: " + TextoDoErro() + "; a cópia continua sem guardar os textos em Sqls");
    }
}

void Copiador::guarda(const Lote& l, const std::string& nome) {
    if (nome.empty()) return;
    ctx.execucao->guardados[traco(nome)] = db::TextOfLines(l.linhas());
}

void Copiador::apagaTraco(const std::string& nome) {
    if (nome.empty()) return;
    const std::filesystem::path arquivo = traco(nome);
    // The run's open file of it would go on writing a file that no longer has a name.
    ctx.execucao->tracos.erase(arquivo);
    ctx.execucao->guardados.erase(arquivo);
    std::error_code ec;
    std::filesystem::remove(arquivo, ec);
}

void Copiador::grava(Lote& l, const std::string& nome, db::Query* q) { gravaLinhas(l.linhas(), l.comGatilho(), nome, q); }

void Copiador::grava(Lote&& l, const std::string& nome, db::Query* q) {
    gravaLinhas(std::move(l.linhas()), l.comGatilho(), nome, q);
}

void Copiador::gravaLinhas(std::vector<std::string> linhas, bool religa, const std::string& nome, db::Query* q) {
    db::Query& alvo = q ? *q : consulta();
    PoeLiteral(alvo, std::move(linhas));
    salva(alvo.SQL(), nome);
    desligou_ = desligou_ || religa;
    try {
        if (d_.escrita == Escrita::Atomica)
            ExecutaAtomico(alvo, destino(), religa, ajustes().SisUsuarioBD);
        else
            ExecutaReligando(alvo, religa, ajustes().SisUsuarioBD);
    } catch (...) {
        if (d_.erroNoTraco && !nome.empty()) {
            // The trace keeps the batch that failed, with the error under it.
            AdicionaLiteral(alvo.SQL(), {"erro: " + TextoDoErro()});
            salva(alvo.SQL(), nome);
        }
        throw;
    }
}

void Copiador::gravaVinculado(db::Query& q, const db::SqlText& modelo, const std::string& nome, bool comGatilho) {
    ExecutaVinculado(q, modelo, comGatilho, ajustes().SisUsuarioBD,
                     [&](const db::SqlText& falhou) { salva(falhou, nome); });
}

void Copiador::gravaComValores(const db::SqlText& texto, bool comGatilho, const std::string& nome, db::Query* q) {
    db::Query& alvo = q ? *q : consulta();
    if (!nome.empty()) {
        db::SqlText inlinado = texto;
        Parametros(inlinado);
        salva(inlinado, nome);
    }
    desligou_ = desligou_ || comGatilho;
    alvo.Reset();
    alvo.SQL() = texto;
    if (d_.escrita == Escrita::Atomica)
        ExecutaAtomico(alvo, destino(), comGatilho, ajustes().SisUsuarioBD);
    else
        ExecutaReligando(alvo, comGatilho, ajustes().SisUsuarioBD);
}

void Copiador::gravaComValores(const LoteComValores& l, const std::string& nome, db::Query* q) {
    db::Query& alvo = q ? *q : consulta();
    if (!nome.empty()) salva(db::TextOfLines(l.inlinado()), nome);
    desligou_ = desligou_ || l.comGatilho();
    alvo.Reset();
    alvo.setMarcado(l.linhas(), l.valores());
    if (d_.escrita == Escrita::Atomica)
        ExecutaAtomico(alvo, destino(), l.comGatilho(), ajustes().SisUsuarioBD);
    else
        ExecutaReligando(alvo, l.comGatilho(), ajustes().SisUsuarioBD);
}

void Copiador::gravaOficial(Lote& l, const std::string& nome) {
    if (!d_.transacaoOficial) throw std::logic_error("gravaOficial sem a transação do banco oficial");
    if (!oficial_) oficial_.emplace("QueryOficialDaCopia");
    oficial_->DatabaseName = ctx.DatabaseBDQuorvel.DatabaseName;
    PoeLiteral(*oficial_, l.linhas());
    salva(oficial_->SQL(), nome);
    oficial_->ExecSQL();
}

bool Copiador::existe(db::Query& sonda, const std::string& tabela, const Chave& chave) {
    return ExisteRegistro(sonda, tabela, chave);
}

bool Copiador::existeComTexto(std::vector<std::string> texto, const Chave& parametros) {
    db::Query& sonda = consulta();
    sonda.Reset();
    sonda.SQL().setLines(std::move(texto));
    for (const auto& [nome, valor] : parametros) sonda.ParamByName(nome).setValue(valor);
    sonda.Open();
    const bool achou = !sonda.Eof();
    sonda.Close();
    return achou;
}

bool Copiador::igualDispensa(const std::string& tabela, bool desligaNoLote) {
    if (desligaNoLote && ajustes().DesabilitarTrigger) return true;
    auto [it, novo] = comGatilho_.try_emplace(tabela, true);
    if (novo) {
        db::Query q("QueryGatilhos");
        q.DatabaseName = destino().DatabaseName;
        it->second = TemGatilhoDeAtualizacao(q, tabela);
    }
    return !it->second;
}

void Copiador::emTransacao(const std::function<void()>& corpo) {
    // Inside a transaction already (a copy called by one that keeps its rows together): part of it.
    if (destino().InTransaction()) return corpo();
    // What the copies learn inside it holds once it commits (Lembrancas).
    Lembrancas& l = ctx.execucao->lembrancas;
    struct Aberta {
        Lembrancas& l;
        explicit Aberta(Lembrancas& x) : l(x) { l.abreTransacao(); }
        ~Aberta() { l.fechaTransacao(); }
        Aberta(const Aberta&) = delete;
        Aberta& operator=(const Aberta&) = delete;
    };
    try {
        const Aberta aberta(l);
        Transacao t(destino());
        corpo();
        t.confirma();
        l.confirmaTransacao();
    } catch (...) {
        // Undone by now, and with it any switch back on that a failing batch inside made: on again
        // here, whatever the batches inside were (the copies a row calls switch their own).
        if (ajustes().DesabilitarTrigger) {
            try {
                TriggerAvulso(consulta(), ajustes().SisUsuarioBD, true);
            } catch (...) {
                // The row's own error is the one to report.
            }
        }
        throw;
    }
}

std::filesystem::path Copiador::traco(const std::string& nome) const { return ArquivoTraco(ajustes().DirSql, nome); }

// ---------------------------------------------------------------- copies written together

CopiasEmTransacao::CopiasEmTransacao(Copiador& base)
    : banco_(base.destino()), q_(base.consulta()), g_(base.gatilhos()), texto_(base.descricao().textoGatilho) {
    banco_.StartTransaction();
    try {
        if (g_.desabilita) TriggerAvulso(q_, g_.usuario, false, texto_);
    } catch (...) {
        try {
            banco_.Rollback();
        } catch (...) {
            // The switch's own error is the one to report.
        }
        throw;
    }
}

void CopiasEmTransacao::liga(bool ligado) {
    if (g_.desabilita) TriggerAvulso(q_, g_.usuario, ligado, texto_);
}

void CopiasEmTransacao::confirma() {
    liga(true);
    banco_.Commit();
    aberta_ = false;
}

CopiasEmTransacao::~CopiasEmTransacao() {
    if (!aberta_) return;
    try {
        if (banco_.InTransaction()) banco_.Rollback();
    } catch (...) {
        // Left on the way of an error: that error is the one to report.
    }
    // After the undo: a switch inside the transaction would be undone with it.
    try {
        liga(true);
    } catch (...) {
        // The next connection finds the switch off and puts it on (the service's check).
    }
}

TriggersDoPasso::TriggersDoPasso(ContextoCopia& ctx, TextoAvulso texto, bool ligaSempre)
    : t_(ctx.QueryContingencia, ctx.ajustes.SisUsuarioBD, ctx.ajustes.DesabilitarTrigger, texto, ligaSempre) {}

}  // namespace talvex::copiador
