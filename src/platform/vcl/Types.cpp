/*
 * Turns packed short-cut codes and property enumerators into display text, and implements the
 * Strings line list. Every change to a Strings list goes through changed(). Outside an update it
 * calls the owner's callback at once. Between beginUpdate and endUpdate it only marks the list
 * dirty, and the outermost endUpdate then reports a single change. The mutators that take an index
 * throw std::out_of_range on a bad index before touching the list.
 */
#include "platform/vcl/Types.h"

#include <stdexcept>

#include "platform/text/Lines.h"

namespace talvex::vcl {

std::string shortCutToText(ShortCutKey sc) {
    std::string out;
    if (sc & scCtrl) out += "Ctrl+";
    if (sc & scShift) out += "Shift+";
    if (sc & scAlt) out += "Alt+";
    // The low twelve bits hold the key code, and the modifier flags tested above sit above them.
    // Example: scCtrl | 'S' (0x4053) gives "Ctrl+S"; F10 (0x79) gives "F" + (0x79 - 0x70 + 1),
    // that is "F10".
    const Word key = sc & 0x0FFF;
    if (key >= vk::F1 && key <= vk::F12) {
        out += "F" + std::to_string(key - vk::F1 + 1);
    } else if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        out += static_cast<char>(key);
    } else if (key == vk::Return) {
        out += "Enter";
    } else if (key == vk::Escape) {
        out += "Esc";
    } else if (key == vk::Delete) {
        out += "Del";
    } else if (key != 0) {
        // Any other nonzero code shows as its decimal number, e.g. vk::Tab gives "#9". A zero key
        // leaves only the modifier prefixes.
        out += "#" + std::to_string(key);
    }
    return out;
}

std::string_view propertyName(Property p) {
    static constexpr std::string_view names[] = {
        "Name", "Visible", "Enabled", "Bounds", "Caption", "Text", "ReadOnly", "MaxLength",
        "CharCase", "Color", "EditMask", "Checked", "Items", "ItemIndex", "Style", "Lines", "Min",
        "Max", "Position", "Cells", "RowCount", "ColCount", "TabOrder", "TabStop", "TabVisible",
        "ActivePage", "PageIndex", "ZOrder", "Children", "Parent", "Focus", "KeyPreview",
        "ClientSize", "ModalResult", "Menu", "ShortCut", "Interval", "Align", "Picture", "BorderStyle",
        "Selection", "Destroyed"};
    // Keeps the table in step with the enum: an enumerator added without its name fails to
    // compile, since the index below needs one name per value in declaration order.
    static_assert(std::size(names) == static_cast<std::size_t>(Property::Destroyed) + 1);
    return names[static_cast<std::size_t>(p)];
}

int Strings::indexOf(std::string_view s) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i] == s) return static_cast<int>(i);
    return -1;
}

int Strings::add(std::string s) {
    lines_.push_back(std::move(s));
    changed();
    return count() - 1;
}

void Strings::insert(int i, std::string s) {
    // An index equal to count() is accepted and appends. set and remove accept only existing
    // indices.
    if (i < 0 || i > count()) throw std::out_of_range("Strings::insert: list index out of bounds");
    lines_.insert(lines_.begin() + i, std::move(s));
    changed();
}

void Strings::set(int i, std::string s) {
    if (i < 0 || i >= count()) throw std::out_of_range("Strings::set: list index out of bounds");
    lines_[static_cast<std::size_t>(i)] = std::move(s);
    changed();
}

void Strings::remove(int i) {
    if (i < 0 || i >= count()) throw std::out_of_range("Strings::remove: list index out of bounds");
    lines_.erase(lines_.begin() + i);
    changed();
}

void Strings::clear() {
    // Clearing a list that is already empty reports no change.
    if (lines_.empty()) return;
    lines_.clear();
    changed();
}

void Strings::assign(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    changed();
}

std::string Strings::text() const {
    std::string out;
    for (const auto& l : lines_) {
        out += l;
        out += "\r\n";
    }
    return out;
}

void Strings::setText(std::string_view text) {
    assign(text::SplitLines(text));
}

void Strings::endUpdate() {
    // Only the call that brings the nesting count back to zero fires, and only when something
    // changed in between. An endUpdate with no open update does nothing.
    if (updating_ > 0 && --updating_ == 0 && dirty_) {
        dirty_ = false;
        if (onChange_) onChange_();
    }
}

void Strings::changed() {
    if (updating_ > 0) {
        dirty_ = true;
        return;
    }
    if (onChange_) onChange_();
}

}  // namespace talvex::vcl
