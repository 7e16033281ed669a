#pragma once
// Shared set-up of the main window tests: a temporary program folder with the simulator
// plug-in and sample templates, message boxes and file dialogs answered by a script, and
// modal dialogs driven by object type as they open.
#include "app/RedesModel.h"
#include "app/TMainForm.h"
#include "comm/PluginRegistry.h"
#include "common/Folders.h"
#include "dialogs/Mensagens.h"
#include "project/Rede.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace AppFixture
{
// Every request the message helper got, and the scripted answers (consumed in order; when
// none is left a box gets OK, a question No and a file dialog a cancel).
struct Caixas {
    QList<Mensagens::Pedido> pedidos;
    QList<Mensagens::Resposta> respostas;

    void instalar()
    {
        Mensagens::setTestResponder([this](const Mensagens::Pedido &p) {
            pedidos.append(p);
            if (!respostas.isEmpty()) return respostas.takeFirst();
            Mensagens::Resposta r;
            r.botao = (p.tipo == Mensagens::Tipo::Pergunta || p.tipo == Mensagens::Tipo::Confirmacao)
                          ? QMessageBox::No
                          : QMessageBox::Ok;
            return r;
        });
    }
    void sim() { respostas.append(Mensagens::Resposta{QMessageBox::Yes, {}}); }
    void nao() { respostas.append(Mensagens::Resposta{QMessageBox::No, {}}); }
    void arquivo(const QString &nome) { respostas.append(Mensagens::Resposta{QMessageBox::Ok, nome}); }
    void limpar()
    {
        pedidos.clear();
        respostas.clear();
    }
    QStringList textos(Mensagens::Tipo tipo) const
    {
        QStringList t;
        for (const auto &p : pedidos)
            if (p.tipo == tipo) t << p.texto;
        return t;
    }
};

// Steps applied, one each, to the modal dialogs as they open. A dialog still open long after
// it appeared (a step that failed, or a dialog nobody expected) fails the test and is closed,
// so the test ends instead of hanging until CTest's timeout.
class Roteiro : public QObject
{
public:
    using Passo = std::function<void(QWidget *)>;
    static constexpr int LimiteMs = 30000;

    Roteiro()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }
    Roteiro &operator<<(Passo passo)
    {
        m_passos.append(std::move(passo));
        return *this;
    }
    bool terminou() const { return m_passos.isEmpty(); }

private:
    void tick()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (w != m_aberto) {
            m_aberto = w;
            m_desde.start();
        } else if (w && m_desde.elapsed() > LimiteMs) {
            const QByteArray mensagem = QByteArray("dialog left open: ") + w->metaObject()->className();
            m_aberto = nullptr;
            if (auto *dialogo = qobject_cast<QDialog *>(w))
                dialogo->done(QDialog::Rejected);
            else
                w->close();
            QTest::qFail(mensagem.constData(), __FILE__, __LINE__);
            return;
        }
        if (m_passos.isEmpty() || !w || w->property("tavixTratado").toBool()) return;
        w->setProperty("tavixTratado", true);
        Passo passo = m_passos.takeFirst();
        passo(w);
    }
    QTimer m_timer;
    QList<Passo> m_passos;
    QPointer<QWidget> m_aberto;
    QElapsedTimer m_desde;
};

// The program folder: Interfaces/libsimulador.so and its demonstration network,
// Equipamentos/ with the shipped templates plus the test's own, package.release "7".
struct Pasta {
    QTemporaryDir dir;

    bool preparar(const QStringList &templatesExtras)
    {
        const QString bin = qEnvironmentVariable("TAVIX_BIN_DIR");
        if (bin.isEmpty() || !dir.isValid()) return false;
        QDir raiz(dir.path());
        raiz.mkpath(QStringLiteral("Interfaces"));
        raiz.mkpath(QStringLiteral("Equipamentos"));
        if (!QFile::copy(bin + QStringLiteral("/Interfaces/libsimulador.so"),
                         raiz.filePath(QStringLiteral("Interfaces/libsimulador.so"))))
            return false;
        QFile::copy(bin + QStringLiteral("/Interfaces/simulador.xml"),
                    raiz.filePath(QStringLiteral("Interfaces/simulador.xml")));
        QFile::setPermissions(raiz.filePath(QStringLiteral("Interfaces/simulador.xml")),
                              QFile::ReadOwner | QFile::WriteOwner);
        const QStringList shipped =
            QDir(bin + QStringLiteral("/Equipamentos")).entryList({QStringLiteral("*.eqp")});
        for (const QString &t : shipped)
            QFile::copy(bin + QStringLiteral("/Equipamentos/") + t,
                        raiz.filePath(QStringLiteral("Equipamentos/") + t));
        for (const QString &t : templatesExtras)
            QFile::copy(t, raiz.filePath(QStringLiteral("Equipamentos/") + QFileInfo(t).fileName()));
        escreverRelease("7\n");
        Folders::setProgramDir(dir.path());
        Folders::setDataDir(dir.path());
        return true;
    }
    QString caminho(const QString &nome) const { return QDir(dir.path()).filePath(nome); }
    void escreverRelease(const QByteArray &texto)
    {
        QFile f(caminho(QStringLiteral("package.release")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(texto);
    }
};

inline TMainForm::Opcoes opcoesDeTeste()
{
    TMainForm::Opcoes o;
    o.instanciaUnica = false;
    o.atualizarTemplates = false;
    // One catalogue serves every window of the test process.
    o.destruirCatalogo = false;
    return o;
}
// Shows a window and waits until it is active; the bound only limits a hang on a loaded machine.
inline bool ativa(QWidget &janela)
{
    janela.show();
    janela.activateWindow();
    return QTest::qWaitForWindowActive(&janela, 60000);
}

// A new network of the simulator, with the plug-in's default settings, added to the window's tree.
inline QModelIndex novaRedeSimulador(TMainForm &j, const QString &nome)
{
    auto r = std::make_unique<Rede>();
    r->dll = QStringLiteral("libsimulador.so");
    r->desc = QStringLiteral("Simulador");
    r->nome = nome;
    r->comm = j.registry().CreateInterfaceFor(r->dll);
    j.registry().ApplyDefaultConfigs(r->dll, r->configs, r->comm.get());
    return j.modelo()->adicionarRede(std::move(r));
}
} // namespace AppFixture
