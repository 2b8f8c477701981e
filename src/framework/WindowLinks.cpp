/*
 * Keeps one process-wide pointer to the installed links and falls back to a set that opens and
 * picks nothing, so get() works before install().
 */
#include "framework/WindowLinks.h"

namespace {

class NoLinks : public WindowLinks {
public:
    void openForPatient(PatientCommand, AppContext &, QWidget *, qint64) override {}
    std::optional<PickedRow> pickPatient(AppContext &, QWidget *, const QString &) override { return std::nullopt; }
    std::optional<PickedRow> pickDoctor(AppContext &, QWidget *, const QString &) override { return std::nullopt; }
};

WindowLinks *g_links = nullptr;

} // namespace

WindowLinks &WindowLinks::get()
{
    static NoLinks none;
    return g_links ? *g_links : none;
}

void WindowLinks::install(WindowLinks *links)
{
    // Not owned: the object must outlive its use, and null brings the fallback back.
    g_links = links;
}
