#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

class Projeto;

// The printed record of a project for the customer: a cover (file, date, counts), then per
// device its identification and its values by group, those differing from the default in
// bold; A4 pages, numbered.
namespace RelatorioProjeto
{

QString html(const Projeto &projeto, const QString &arquivoProjeto, const QDateTime &quando);
// The PDF document's bytes.
QByteArray pdf(const Projeto &projeto, const QString &arquivoProjeto, const QDateTime &quando);

} // namespace RelatorioProjeto
