#pragma once
#include <QObject>
#include <QString>

class QLocalServer;

// Keeps one running program per user and program folder: a second start asks the first one
// to come forward and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // "tavix-" + user + "-" + the first 16 hex digits of the SHA-1 of the canonical folder.
    static QString nomeServidor(const QString &pasta);

    // False when another instance answered (it was asked to come forward). When the guard
    // cannot listen, the program runs without it and this is true.
    bool iniciar(const QString &pasta);
    bool ativo() const { return m_servidor != nullptr; }

Q_SIGNALS:
    // Another start asked this instance to come forward.
    void restaurar();

private:
    QLocalServer *m_servidor = nullptr;
};
