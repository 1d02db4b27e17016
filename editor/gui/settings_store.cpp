/*
 * Reads and writes the editor's settings through QSettings in INI form, opening the file anew on
 * each call and dropping it when the call returns. Every read goes through one text form, so a
 * value stored as a number, a word or a comma list reads back alike. Integers and flags are parsed
 * from that text, and a value that does not parse reads as absent rather than as zero.
 */
#include "gui/settings_store.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace {

// Each call opens the file afresh: the link library writes "Durvik" too.
std::unique_ptr<QSettings> open(ostrel::SettingsKey key) {
    // Any key other than Ostrel maps to the shared "Durvik" file.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Tovrelan",
                                       key == ostrel::SettingsKey::Ostrel ? "Ostrel" : "Durvik");
}

// Names and values cross as UTF-8, and the view needs no terminating zero because its size is
// passed.
QString nameOf(std::string_view name) {
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// An unquoted INI value with commas reads back as a list; it is one text here.
std::optional<QString> textOf(ostrel::SettingsKey key, std::string_view name) {
    QVariant v = open(key)->value(nameOf(name));
    if (!v.isValid()) return std::nullopt;
    // A list such as a,b,c is joined back into the single text "a,b,c".
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(',');
    return v.toString();
}

}  // namespace

std::optional<long long> IniSettingsStore::readInt(ostrel::SettingsKey key, std::string_view name) {
    auto text = textOf(key, name);
    if (!text) return std::nullopt;
    bool ok = false;
    // Blanks around the number are allowed; "12x" or an empty value reads as absent.
    qlonglong v = text->trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}

std::optional<bool> IniSettingsStore::readBool(ostrel::SettingsKey key, std::string_view name) {
    auto text = textOf(key, name);
    if (!text) return std::nullopt;
    QString t = text->trimmed();
    // Stored as 0 and 1; QSettings' own "true" and "false" are understood too.
    if (t.compare("true", Qt::CaseInsensitive) == 0) return true;
    if (t.compare("false", Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    qlonglong v = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    // Any non-zero number counts as true, so 2 and -1 both read as true.
    return v != 0;
}

std::optional<std::string> IniSettingsStore::readString(ostrel::SettingsKey key,
                                                        std::string_view name) {
    auto text = textOf(key, name);
    if (!text) return std::nullopt;
    return text->toStdString();
}

void IniSettingsStore::writeInt(ostrel::SettingsKey key, std::string_view name, long long value) {
    open(key)->setValue(nameOf(name), qlonglong(value));
}

void IniSettingsStore::writeBool(ostrel::SettingsKey key, std::string_view name, bool value) {
    open(key)->setValue(nameOf(name), value ? 1 : 0);
}

void IniSettingsStore::writeString(ostrel::SettingsKey key, std::string_view name,
                                   std::string_view value) {
    // The value is stored as a string even when it looks numeric; readInt still parses it.
    open(key)->setValue(nameOf(name), nameOf(value));
}
