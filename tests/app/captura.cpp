// Draws the main window with a small simulated project into a PNG, for the README.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1280x800x24" build/tests/tavix_captura docs/screenshot.png
#include "AppFixture.h"
#include "app/RedesModel.h"
#include "app/RedesView.h"
#include "app/TMainForm.h"
#include "app/TavixApplication.h"
#include "comm/CommHandle.h"
#include "comm/PluginRegistry.h"
#include "common/Folders.h"
#include "devices/Equipamento.h"
#include "dialogs/Mensagens.h"
#include "model/Variavel.h"
#include "project/Projeto.h"

#include <QDir>
#include <QTimer>
#include <cstdio>

namespace
{
// Loads a template by file name into a new device and adds it under node's network. A negative end
// leaves the device without an address. An invalid index is returned when the template does not
// load.
QModelIndex equip(TMainForm &j, const QModelIndex &node, const QString &modelo, int end, const QString &local)
{
    auto e = std::make_unique<Equipamento>();
    if (!e->LoadTemplate(modelo, true)) return {};
    if (end >= 0) {
        e->SetAddress(end);
        e->end_string = QString::number(end);
    }
    e->local = local;
    return j.modelo()->adicionarEquip(*j.GetRede(node), std::move(e));
}
} // namespace

int main(int argc, char **argv)
{
    TavixApplication app(argc, argv);
    // Without an output path the program exits with 2 before any window is built.
    if (argc < 2) {
        std::fprintf(stderr, "uso: tavix_captura ARQUIVO.png\n");
        return 2;
    }
    TavixApplication::carregarTraducaoQt(&app);
    Folders::setProgramDir(QStringLiteral(TAVIX_BIN_DIR));
    // Every message request gets a default answer, so no box can block the capture.
    Mensagens::setTestResponder([](const Mensagens::Pedido &) { return Mensagens::Resposta{}; });

    TMainForm::Opcoes opcoes;
    opcoes.instanciaUnica = false;
    // destruirCatalogo keeps its default here, unlike opcoesDeTeste, since only one window is ever
    // made.
    opcoes.atualizarTemplates = false;
    TMainForm j(opcoes);
    const QModelIndex terreo = AppFixture::novaRedeSimulador(j, QStringLiteral("Térreo"));
    equip(j, terreo, QStringLiteral("FC10_v1.eqp"), 1, QStringLiteral("Sala de reuniões"));
    const QModelIndex foco = equip(j, terreo, QStringLiteral("FC10_v1.eqp"), 2, QStringLiteral("Recepção"));
    // -1: this CC400_v4 device is added without an address.
    equip(j, terreo, QStringLiteral("CC400_v4.eqp"), -1, QString());
    const QModelIndex cobertura = AppFixture::novaRedeSimulador(j, QStringLiteral("Cobertura"));
    equip(j, cobertura, QStringLiteral("CC400_v3.eqp"), 5, QStringLiteral("Casa de máquinas"));
    // An edited value: red on its page.
    j.modelo()->equipDe(foco)->GetGroup(0).vars.at(1)->SetValueAsString(QStringLiteral("Recepção"));
    // The value edit alone does not set the device's modified flag, so it is set here.
    j.modelo()->equipDe(foco)->modified = true;
    // Only the Cobertura network is connected.
    j.GetRede(cobertura)->comm->connect();
    j.SetProjetoModificado(true);
    j.vtRedes()->expandAll();
    j.vtRedes()->setCurrentIndex(foco);
    j.resize(1200, 680);
    j.show();

    int rc = 1;
    // The 800 ms delay lets the window lay out and paint before grab(). rc stays 1 unless the save
    // succeeds, and the same code ends exec().
    QTimer::singleShot(800, &j, [&] {
        rc = j.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        QCoreApplication::exit(rc);
    });
    app.exec();
    return rc;
}
