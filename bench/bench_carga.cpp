// Load, decode, catalogue and save figures, each printed next to the reference it is compared
// with (the ratio is what matters on a shared machine: both are measured in the same run).
// Usage: bench_carga [runs [decode|big|catalogue|hostile|open|replicate|comment|onedevice]]   (medians of
// `runs`, 5 by default)
#include "common/Folders.h"
#include "common/SafeFile.h"
#include "common/XmlPrescan.h"
#include "devices/Equipamento.h"
#include "devices/ListaTemplatesGlobal.h"
#include "devices/Replicacao.h"
#include "model/VxBuffer.h"
#include "project/ProjectFile.h"
#include "project/Projeto.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace
{
// Default repetition count for medianSeconds. main overwrites it from the first argument before
// any bench runs.
int runs = 5;

// Runs f n times, sorts the durations and returns the middle one; for an even n it returns the
// upper middle. For example, n = 4 returns the third smallest. The default argument is read at
// each call, so it reflects the runs value set in main.
double medianSeconds(const std::function<void()> &f, int n = runs)
{
    std::vector<double> t;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        t.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// malloc_trim first hands freed memory back to the system, then mallinfo2().uordblks gives the
// bytes currently allocated by glibc malloc. Two readings can therefore be subtracted.
size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// Reads the peak resident set size from /proc/self/status. A line such as "VmHWM:   123456 kB" is
// cut after the tag, trimmed to "123456 kB", and its first word gives 123456. Returns -1 if the
// file cannot be read or has no such line.
long peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Writing "5" to clear_refs resets the process peak (VmHWM) to the current resident size, so a
// later peakKiB measures only what follows. Nothing happens if the file cannot be opened.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Prints the measurement, its reference and value / reference. The ratio is shown as 0 when the
// reference is not positive. Flushing makes each line appear as soon as its bench ends.
void line(const char *what, double value, const char *unit, double reference, const char *target)
{
    std::printf("%-58s %10.4f %-3s ref %10.4f  ratio %7.2fx  (target %s)\n", what, value, unit, reference,
                reference > 0 ? value / reference : 0.0, target);
    std::fflush(stdout);
}

// Aborts the process through qFatal if the file cannot be opened or fewer bytes than requested are
// written.
void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A "vxconfigs" template of n variables of the common kinds.
QByteArray templateXml(int n, uint32_t id, int padding = 0)
{
    // The padding, when positive, is emitted as an XML comment of that many 'x' bytes. It enlarges
    // the file without adding variables.
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<equipamento nome_equip=\"Bancada " +
                   QByteArray::number(id) + "\" id_equip=\"" + QByteArray::number(id) +
                   "\" firmware=\"1.0\" v_dados=\"1\" tam_bloco=\"0\" modo_template=\"vxconfigs\">\n";
    if (padding > 0) x += "<!-- " + QByteArray(padding, 'x') + " -->\n";
    x += "<listas><lista id=\"1\"><item valor=\"0\" descricao=\"Zero\"/><item valor=\"1\" "
         "descricao=\"Um\"/><item valor=\"2\" descricao=\"Dois\"/></lista></listas>\n<grupos>\n";
    // Variables are grouped 50 per group and cycle through five kinds by i % 5. For n = 120 this
    // gives groups of 50, 50 and 20.
    for (int i = 0; i < n; ++i) {
        if (i % 50 == 0) {
            if (i) x += "</grupo>\n";
            x += "<grupo descricao=\"Grupo " + QByteArray::number(i / 50) + "\">\n";
        }
        const QByteArray tag = "v" + QByteArray::number(i);
        switch (i % 5) {
        case 0:
            x += "<variavel tipo=\"unsigned\" tag=\"" + tag + "\" descricao=\"Valor " + tag +
                 "\" storage_size=\"2\" byte_order=\"LSB\" min=\"0\" max=\"60000\" default=\"7\"/>\n";
            break;
        case 1:
            x += "<variavel tipo=\"signed\" tag=\"" + tag + "\" descricao=\"Valor " + tag +
                 "\" storage_size=\"2\" byte_order=\"MSB\" min=\"-500\" max=\"500\" decimais=\"1\" "
                 "default=\"-3\"/>\n";
            break;
        case 2:
            x += "<variavel tipo=\"float\" tag=\"" + tag + "\" descricao=\"Valor " + tag +
                 "\" byte_order=\"LSB\" min=\"0\" max=\"100\" decimais=\"2\" default=\"1.5\"/>\n";
            break;
        case 3:
            x += "<variavel tipo=\"string\" tag=\"" + tag + "\" descricao=\"Valor " + tag +
                 "\" max_size=\"16\" fixed=\"0\" default=\"texto\"/>\n";
            break;
        default:
            x += "<variavel tipo=\"lista\" tag=\"" + tag + "\" descricao=\"Valor " + tag +
                 "\" lista_id=\"1\" storage_size=\"1\" default=\"2\"/>\n";
            break;
        }
    }
    // A group was opened only if at least one variable was written. n = 0 leaves an empty grupos
    // element.
    if (n > 0) x += "</grupo>\n";
    x += "</grupos>\n</equipamento>\n";
    return x;
}

// Builds redes networks of porRede devices at addresses 1..porRede. All devices use template id
// and carry the same configs text, converted to Latin-1.
QByteArray projectXml(int redes, int porRede, uint32_t id, const QString &configs)
{
    QByteArray x = "<?xml version=\"1.0\"?>\n<projeto><redes>";
    for (int r = 0; r < redes; ++r) {
        x +=
            "<rede desc=\"Rede\" nome=\"Rede " + QByteArray::number(r) + "\" dll=\"x\" configs=\"\"><equips>";
        for (int e = 0; e < porRede; ++e)
            x += "<equip nome=\"Eq\" end_string=\"\" end=\"" + QByteArray::number(e + 1) +
                 "\" local=\"\" id=\"" + QByteArray::number(id) +
                 "\" v_dados=\"1\" tam_bloco=\"0\" configs=\"" + configs.toLatin1() + "\"/>";
        x += "</equips></rede>";
    }
    x += "</redes></projeto>\n";
    return x;
}

// The reference for a block decode: one walk over its entries.
uint32_t walkEntries(VxBuffer &buf)
{
    // Rewinds, skips the leading marker string, then for each entry reads its name and length and
    // skips that many bytes. It returns the number of entries seen before the __VXCONFIGS_END
    // name.
    buf.Rewind();
    buf.ReadString();
    uint32_t n = 0;
    for (;;) {
        if (buf.ReadString() == QLatin1String("__VXCONFIGS_END")) return n;
        buf.Skip(buf.ReadLength());
        ++n;
    }
}

// The reference for a catalogue entry: the file's root element.
bool readRoot(const QString &path)
{
    // Reads only up to the first start element and reports whether it carries a non-empty id_equip
    // attribute. Returns false if the file cannot be opened or holds no element.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QXmlStreamReader r(&f);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement)
            return !r.attributes().value(QLatin1String("id_equip")).isEmpty();
    return false;
}

void benchOpen(const QString &root)
{
    // The template goes into the Equipamentos folder under root. Reloading the global catalogue
    // afterwards lets the project's devices of id 7000 find it.
    const QString tpl = root + QStringLiteral("/Equipamentos/Bancada.eqp");
    write(tpl, templateXml(300, 7000));
    Equipamento model(tpl);
    if (!model.LoadError().isEmpty()) qFatal("%s", qPrintable(model.LoadError()));
    // The data text of a device built from the template is embedded in every one of the 1,000
    // devices of the project.
    const QString configs = model.GetDataText();
    const QString pjc = root + QStringLiteral("/grande.pjc");
    write(pjc, projectXml(10, 100, 7000, configs));
    ListaTemplatesGlobal::Instance()->Reload();

    // The reference is a DOM parse of the project file and the template file, with no
    // interpretation of either.
    const double ref = medianSeconds([&] {
        QDomDocument a, b;
        XmlPrescan::loadDocument(pjc, XmlPrescan::ProjectMaxBytes, &a, nullptr);
        XmlPrescan::loadDocument(tpl, XmlPrescan::TemplateMaxBytes, &b, nullptr);
    });
    // Opening is slower, so it uses half the runs with a minimum of one: 5 runs become 2, and 1
    // stays 1.
    const int openRuns = qMax(1, runs / 2);
    const double open = medianSeconds([&] { ProjectFile::Load(pjc, nullptr); }, openRuns);
    line("open 1,000 devices (10 x 100, 300 variables each)", open, "s", ref, "<= 3x");

    // The loaded project is kept alive in projeto, so the heap difference is what it holds.
    // Dividing by 1,000 devices and 1024 gives KB per device.
    const size_t before = heapInUse();
    resetPeak();
    auto projeto = ProjectFile::Load(pjc, nullptr);
    const size_t after = heapInUse();
    const double perDevice = static_cast<double>(after - before) / 1000.0 / 1024.0;
    std::printf("%-58s %10.1f KB  (target <= 60 KB)\n", "live memory per device", perDevice);
    std::printf("%-58s %10.1f MB  file %.1f MB  (target <= 3x file + 64 MB)\n",
                "peak memory (process) after open", peakKiB() / 1024.0, QFileInfo(pjc).size() / 1048576.0);

    const QString out = root + QStringLiteral("/salvo.pjc");
    const QByteArray bytes = ProjectFile::ToBytes(*projeto);
    // The reference writes the same bytes to a plain file and syncs them with fdatasync, the floor
    // any durable save must pay.
    const double writeRef = medianSeconds([&] {
        const int fd =
            ::open(qPrintable(root + QStringLiteral("/ref.bin")), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())
            qFatal("write");
        ::fdatasync(fd);
        ::close(fd);
    });
    const double save = medianSeconds([&] { ProjectFile::Save(out, *projeto); });
    line("save that project", save, "s", writeRef, "<= 3x write + fdatasync");
    // Splits the save into building the bytes and the atomic write of ready bytes. The two parts
    // can then be compared with the total.
    const double build = medianSeconds([&] { (void)ProjectFile::ToBytes(*projeto); });
    const double safe = medianSeconds([&] { SafeFile::write(out, bytes); });
    std::printf("%-58s %10.4f s   of which the bytes %.4f s, the atomic write %.4f s\n", "  (save)", save,
                build, safe);
}

void benchDecode()
{
    // Three sizes each time the same encode and decode. Small blocks repeat 50 times inside one
    // measurement and the 2,000-variable one 5 times. The result is divided back per decode: for
    // example, a median of 0.01 s over 50 repetitions is 0.2 ms.
    for (int n : {100, 500, 2000}) {
        QTemporaryDir dir;
        const QString tpl = dir.filePath(QStringLiteral("t.eqp"));
        write(tpl, templateXml(n, 7100));
        Equipamento device(tpl);
        const auto buf = device.EncodeData();
        const int reps = n >= 2000 ? 5 : 50;
        const double ref = medianSeconds([&] {
            for (int i = 0; i < reps; ++i)
                walkEntries(*buf);
        });
        const double dec = medianSeconds([&] {
            for (int i = 0; i < reps; ++i)
                (void)device.DecodeData(*buf);
        });
        const QByteArray what = "decode a \"vxconfigs\" block of " + QByteArray::number(n) + " variables";
        line(what.constData(), dec / reps * 1e3, "ms", ref / reps * 1e3, "<= 3x");
    }
}

void benchHostile()
{
    // A well-formed 30 MB block of tiny entries no template asks for, the template's own
    // entries at its end.
    QTemporaryDir dir;
    const QString tpl = dir.filePath(QStringLiteral("t.eqp"));
    write(tpl, templateXml(300, 7200));
    Equipamento device(tpl);
    auto own = device.EncodeData();
    VxBuffer buf;
    buf.AddString(QStringLiteral("__VXCONFIGS_START"));
    // Each filler entry is a hexadecimal counter ("0", "1", … "ff", …) with a zero length. Entries
    // are added until the buffer reaches 30 MiB. Twelve chars hold any 32-bit counter in hex plus
    // its terminator.
    for (uint32_t i = 0; buf.GetSize() < 30u * 1024 * 1024; ++i) {
        char name[12];
        std::snprintf(name, sizeof name, "%x", i);
        buf.AddString(QString::fromLatin1(name));
        buf.AddLength(0);
    }
    // Copies the template's own encoded bytes from offset 18 up to, but not including, its last
    // two. They follow the filler, after which a checksum over every byte so far closes the block.
    for (uint32_t p = 18; p < own->GetSize() - 2; ++p)
        buf.AddU8(own->GetU8(p));
    buf.AddU16LE(Equipamento::BlockChecksum(buf.GetData(), buf.GetSize(), 0xFFFF));
    const size_t before = heapInUse();
    resetPeak();
    const long peakBefore = peakKiB();
    // A single run, since one decode of 30 MB is the figure wanted and the peak reading covers
    // only that run.
    const double t = medianSeconds([&] { (void)device.DecodeData(buf); }, 1);
    std::printf("%-58s %10.4f s   peak +%.1f MB heap %+.1f MB  (target < 1 s, < 200 MB)\n",
                "decode a hostile 30 MB block of tiny entries", t, (peakKiB() - peakBefore) / 1024.0,
                (static_cast<double>(heapInUse()) - static_cast<double>(before)) / 1048576.0);
}

void benchBigTemplate()
{
    QTemporaryDir dir;
    const QString tpl = dir.filePath(QStringLiteral("t.eqp"));
    write(tpl, templateXml(20000, 7300));
    Equipamento device(tpl);
    const auto buf = device.EncodeData();
    // One run only: the time is checked against an absolute target, not a reference.
    const double t = medianSeconds([&] { (void)device.DecodeData(*buf); }, 1);
    std::printf("%-58s %10.4f s   (target < 0.2 s)\n", "decode a 20,000-variable template's own block", t);
}

// Replicating a device of 300 variables into 500 copies, as the replicate command does.
void benchReplicate(const QString &root)
{
    const QString tpl = root + QStringLiteral("/Equipamentos/Replica.eqp");
    write(tpl, templateXml(300, 7400));
    Equipamento fonte(tpl);
    if (!fonte.LoadError().isEmpty()) qFatal("%s", qPrintable(fonte.LoadError()));
    const double t = medianSeconds([&] {
        // Each run builds 500 copies through the job until terminou reports it done. proximo may
        // yield nothing on a call, and only non-null copies are kept. The copies are destroyed
        // inside the timed lambda, so their release counts in the time.
        Replicacao job(fonte, tpl, 500, true, 1, {});
        std::vector<std::unique_ptr<Equipamento>> copias;
        while (!job.terminou())
            if (auto c = job.proximo()) copias.push_back(std::move(c));
        // Aborts unless exactly 500 copies were produced, so a short replication cannot pass as
        // fast.
        if (copias.size() != 500) qFatal("replication made %zu copies", copias.size());
    });
    std::printf("%-58s %10.4f s   (target < 2 s)\n", "replicate 500 copies of a 300-variable device", t);
}

// Peak memory of one load of a large file, refused or not, against 3x its size + 64 MB. Each
// runs in a fresh process so that the peak is this load's alone.
void benchPeak(const QString &root, const char *what, QByteArray bytes)
{
    const QString pjc = root + QStringLiteral("/peak.pjc");
    write(pjc, bytes);
    const double mb = static_cast<double>(bytes.size()) / 1048576.0;
    // Dropping this function's copy of the bytes and trimming the heap keep the file's own buffer
    // out of the peak taken for the load.
    bytes = QByteArray();
    malloc_trim(0);
    resetPeak();
    const long before = peakKiB();
    QElapsedTimer timer;
    timer.start();
    QString outcome = QStringLiteral("loaded");
    // A load can end three ways. A result whose first device reports damage counts as damaged; any
    // std::exception counts as refused.
    try {
        auto projeto = ProjectFile::Load(pjc, nullptr);
        if (projeto->Count() > 0 && projeto->At(0)->equips.Count() > 0 &&
            projeto->At(0)->equips.At(0)->Danificado())
            outcome = QStringLiteral("loaded, device damaged");
    } catch (const std::exception &) {
        outcome = QStringLiteral("refused");
    }
    // Growth of the peak in MB over the reading taken just before the load. It is printed against
    // the limit of three times the file size plus 64 MB.
    const double peak = (peakKiB() - before) / 1024.0;
    std::printf("%-58s %10.1f MB  file %.1f MB, limit %.1f MB, %.2f s, %s\n", what, peak, mb, 3 * mb + 64,
                static_cast<double>(timer.nsecsElapsed()) / 1e9, qPrintable(outcome));
    QFile::remove(pjc);
}

QByteArray commentProject(qsizetype total)
{
    QByteArray x = "<?xml version=\"1.0\"?>\n<projeto><!-- ";
    // The filler is total minus the header and 40 bytes. The closing text is shorter than 40
    // bytes, so the file ends a few bytes under total.
    x += QByteArray(total - x.size() - 40, 'c');
    x += " --><redes/></projeto>\n";
    return x;
}

QByteArray oneDeviceProject(const QString &root, qsizetype total)
{
    const QString tpl = root + QStringLiteral("/Equipamentos/Um.eqp");
    write(tpl, templateXml(300, 7500));
    ListaTemplatesGlobal::Instance()->Reload();
    QByteArray head = "<?xml version=\"1.0\"?>\n<projeto><redes><rede desc=\"R\" nome=\"R\" dll=\"x\" "
                      "configs=\"\"><equips><equip nome=\"Eq\" end_string=\"\" end=\"1\" local=\"\" "
                      "id=\"7500\" v_dados=\"1\" tam_bloco=\"0\" configs=\"";
    const QByteArray tail = "\"/></equips></rede></redes></projeto>\n";
    QByteArray x = head;
    // The configs attribute is filled with 'A' characters to reach about total bytes. The count is
    // rounded down to an even number, so 1001 would become 1000.
    x += QByteArray((total - head.size() - tail.size()) & ~qsizetype(1), 'A');
    x += tail;
    return x;
}

void benchCatalogue(int files, int padding, const char *what, const char *target)
{
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        // Names are zero-padded to four digits (m0000.eqp …), and each file gets its own id (8000
        // + i), so no two templates collide.
        const QString p = dir.filePath(QStringLiteral("m%1.eqp").arg(i, 4, 10, QLatin1Char('0')));
        write(p, templateXml(20, 8000 + static_cast<uint32_t>(i), padding));
        paths << p;
    }
    const double ref = medianSeconds([&] {
        for (const QString &p : paths)
            readRoot(p);
    });
    ListaTemplatesGlobal catalogue({dir.path()});
    const double scan = medianSeconds([&] { catalogue.Reload(); });
    // Aborts if the scan did not register every file, so a fast but incomplete scan is not
    // reported.
    if (catalogue.Count() != static_cast<uint32_t>(files)) qFatal("catalogue lost files");
    line(what, scan, "s", ref, target);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi returns 0 for a non-number, which the max turns into 1 run.
    if (argc > 1) runs = std::max(1, atoi(argv[1]));
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString(); // one section
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("Equipamentos"));
    // Point the program and data folders at the temporary root, whose Equipamentos subfolder the
    // benches fill with templates.
    Folders::setProgramDir(root.path());
    Folders::setDataDir(root.path());

    // With no section named, every bench runs except "comment" and "onedevice", which run only
    // when named.
    const auto want = [&](const char *name) { return only.isEmpty() || only == QLatin1String(name); };
    if (want("decode")) benchDecode();
    if (want("big")) benchBigTemplate();
    if (want("catalogue")) {
        benchCatalogue(1000, 0, "scan a catalogue of 1,000 templates", "<= 2x");
        benchCatalogue(100, 350 * 1024, "scan a catalogue of 100 templates of 350 KB", "<= 2x");
    }
    if (want("hostile")) benchHostile();
    if (want("open")) benchOpen(root.path());
    if (want("replicate")) benchReplicate(root.path());
    // Run alone: the process peak is only meaningful for the first large load of a process.
    if (only == QLatin1String("comment"))
        benchPeak(root.path(), "peak memory loading a 250 MB project that is one comment",
                  commentProject(250 * 1024 * 1024));
    if (only == QLatin1String("onedevice"))
        benchPeak(root.path(), "peak memory loading a 200 MB one-device project",
                  oneDeviceProject(root.path(), 200 * 1024 * 1024));
    return 0;
}
