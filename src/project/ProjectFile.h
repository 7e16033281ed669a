#pragma once
#include "common/UserError.h"
#include "project/Projeto.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// Makes a network's interface for a plug-in key; null when no plug-in has that key.
using InterfaceFactory = std::function<std::unique_ptr<CommHandle>(const QString &dll)>;

// Why a project file did not load; the message is the one the user sees.
class ProjectLoadError : public UserError
{
public:
    enum Kind {
        InvalidFile,     // unreadable, not well-formed or refused by the pre-scan
        MissingTemplate, // a device whose id and data version match no template
        Failed,          // anything else while building the project
    };
    // `detail` is the technical reason behind an InvalidFile (file, line, column), for tools.
    ProjectLoadError(Kind kind, QString message, QString detail = {})
        : UserError(std::move(message)), m_kind(kind), m_detail(std::move(detail))
    {
    }
    Kind kind() const { return m_kind; }
    const QString &detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_detail;
};

// Project files (.pjc) loaded and saved without a window.
namespace ProjectFile
{

extern const QString MsgArquivoInvalido; // "Arquivo inválido de projeto!"
extern const QString MsgFalhaCarregar;   // "Não foi possível carregar o projeto."
extern const QString MsgErroSalvar;      // "Erro ao salvar projeto!"
extern const QString MsgTemplateAusente; // the missing-template text, with %1..%4

// Builds a new project from the file; throws ProjectLoadError and leaves nothing behind.
// Failed carries MsgFalhaCarregar + "\n" + a line naming the device (or network), its address
// and the reason. A null factory gives networks without an interface (tools).
std::unique_ptr<Projeto> Load(const QString &path, const InterfaceFactory &factory);
// The same load with the blocks' hex digits parsed along with the rest instead of taken from the
// bytes around the parse: slower and larger, for checking that both give the same project.
std::unique_ptr<Projeto> LoadWhole(const QString &path, const InterfaceFactory &factory);

// Writes through SafeFile, the bytes parsed back before the file is replaced; a failure leaves
// the previous file as it was. Throws UserError (MsgErroSalvar + "\n" + the reason).
void Save(const QString &path, const Projeto &projeto);

// The one warning after a load that names every damaged device (network, device, address and
// reason, one line each); empty when none is damaged.
QString AvisoDanificados(const Projeto &projeto);

// The file's bytes. Throws UserError when a device's data cannot be encoded.
QByteArray ToBytes(const Projeto &projeto);

} // namespace ProjectFile
