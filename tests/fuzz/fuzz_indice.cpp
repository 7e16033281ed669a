// The update index and downloaded templates: the checks refuse with a reason or hand over a
// document with a root; a template accepted by the updater is one the catalogue lists.
#include "FuzzCommon.h"
#include "update/TemplatesThread.h"
#include "update/UpdateXml.h"

#include <QDomDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::programa();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QDomDocument doc;
    const auto refused =
        TemplatesUpdate::parseXml(bytes, TemplatesThread::IndexMaxSize, "templates.xml", doc);
    if (refused)
        FUZZ_CHECK(!refused->isEmpty());
    else
        FUZZ_CHECK(!doc.documentElement().isNull());
    if (TemplatesUpdate::isTemplate(bytes, "modelo.eqp")) {
        const QString path = Fuzz::writeInput("modelo.eqp", data, size);
        QString error;
        FUZZ_CHECK(ListaTemplatesGlobal::ReadHeader(path, nullptr, &error));
    }
    return 0;
}
