#include "qt_settings_store.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace tachlink {

namespace {

// A profile group is named after its profile. QSettings takes "/" as a level
// separator, so "Sokkia SDR33/31" becomes nested groups; the value is still
// written and read under exactly the profile's name.
QString keyOf(std::string_view group, std::string_view name) {
    QString key = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (group.empty()) return key;
    return QString::fromUtf8(group.data(), static_cast<qsizetype>(group.size())) + '/' + key;
}

// Each read opens the file afresh, so that values the editor wrote in the
// meantime are seen; writes held back are flushed first.
class LinkSettings : public QSettings {
public:
    LinkSettings()
        : QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tovrelan"),
                    QStringLiteral("Durvik")) {}
};

// The text of a stored value. An unquoted INI value with commas reads back as
// a list; it is one text for us.
std::optional<QString> textOf(const QVariant& value) {
    if (!value.isValid()) return std::nullopt;
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(',');
    return value.toString();
}

}  // namespace

IniSettingsStore::~IniSettingsStore() { flush(); }

QSettings& IniSettingsStore::writes() {
    if (!m_writes) m_writes = std::make_unique<LinkSettings>();
    return *m_writes;
}

void IniSettingsStore::flush() {
    if (!m_writes) return;
    m_writes->sync();
    m_writes.reset();
}

std::optional<long long> IniSettingsStore::readInt(std::string_view group, std::string_view name) {
    flush();
    LinkSettings settings;
    const auto text = textOf(settings.value(keyOf(group, name)));
    if (!text) return std::nullopt;
    bool ok = false;
    const qlonglong v = text->trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<bool> IniSettingsStore::readBool(std::string_view group, std::string_view name) {
    flush();
    LinkSettings settings;
    const auto text = textOf(settings.value(keyOf(group, name)));
    if (!text) return std::nullopt;
    const QString t = text->trimmed();
    // Booleans are stored as 0 and 1; "true" and "false" (QSettings' own
    // form for a bool) are understood too.
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v != 0;
}

std::optional<std::string> IniSettingsStore::readString(std::string_view group,
                                                        std::string_view name) {
    flush();
    LinkSettings settings;
    const auto text = textOf(settings.value(keyOf(group, name)));
    if (!text) return std::nullopt;
    return text->toStdString();
}

void IniSettingsStore::writeInt(std::string_view group, std::string_view name, long long value) {
    writes().setValue(keyOf(group, name), static_cast<qlonglong>(value));
}

void IniSettingsStore::writeBool(std::string_view group, std::string_view name, bool value) {
    writes().setValue(keyOf(group, name), value ? 1 : 0);
}

void IniSettingsStore::writeString(std::string_view group, std::string_view name,
                                   std::string_view value) {
    writes().setValue(keyOf(group, name),
                      QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
}

}  // namespace tachlink
