#pragma once
// Small value types shared by the form-control model: modal results, key codes, short-cuts,
// the property names a view follows, and the string list behind Items and Lines.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace talvex::vcl {

// The platform's modal results, with the platform's numbering.
enum ModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10,
};

// Virtual key codes as the original platform numbers them (OnKeyDown, ShortCut).
using Word = std::uint16_t;
namespace vk {
inline constexpr Word Back = 0x08, Tab = 0x09, Return = 0x0D, Escape = 0x1B, Space = 0x20,
                      Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Delete = 0x2E,
                      F1 = 0x70, F2 = 0x71, F3 = 0x72, F4 = 0x73, F5 = 0x74, F6 = 0x75,
                      F7 = 0x76, F8 = 0x77, F9 = 0x78, F10 = 0x79, F11 = 0x7A, F12 = 0x7B;
}

enum Shift : unsigned { ssNone = 0, ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using ShiftState = unsigned;

// A menu short-cut: key code plus modifier bits, as the platform packs it.
using ShortCutKey = Word;
inline constexpr ShortCutKey scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
inline constexpr ShortCutKey makeShortCut(Word key, ShiftState shift) {
    return static_cast<ShortCutKey>(key | ((shift & ssShift) ? scShift : 0) |
                                 ((shift & ssCtrl) ? scCtrl : 0) | ((shift & ssAlt) ? scAlt : 0));
}
std::string shortCutToText(ShortCutKey sc);  // "F10", "Ctrl+S"

// What changed on a component; a view re-reads that property from the model.
enum class Property {
    Name, Visible, Enabled, Bounds, Caption, Text, ReadOnly, MaxLength, CharCase, Color,
    EditMask, Checked, Items, ItemIndex, Style, Lines, Min, Max, Position, Cells, RowCount,
    ColCount, TabOrder, TabStop, TabVisible, ActivePage, PageIndex, ZOrder, Children, Parent,
    Focus, KeyPreview, ClientSize, ModalResult, Menu, ShortCut, Interval, Align, Picture,
    BorderStyle, Selection, Destroyed,
};

enum class Align { None, Top, Bottom, Left, Right, Client };
// How a text sits in its cell.
enum class Alignment { Left, Right, Center };
std::string_view propertyName(Property p);

// Colours as RGB; clWindow and clWhite are what the system sets.
using Color = std::uint32_t;
inline constexpr Color clWhite = 0xFFFFFF, clBlack = 0x000000, clWindow = 0xFFFFFE,
                       clBtnFace = 0xF0F0F0, clRed = 0xFF0000, clYellow = 0xFFFF00;

// An ordered list of lines (Items, Lines). Every change is reported to whoever owns it.
class Strings {
public:
    Strings() = default;
    explicit Strings(std::function<void()> onChange) : onChange_(std::move(onChange)) {}
    Strings(const Strings&) = delete;
    Strings& operator=(const Strings&) = delete;

    int count() const { return static_cast<int>(lines_.size()); }
    bool empty() const { return lines_.empty(); }
    const std::string& operator[](int i) const { return lines_.at(static_cast<std::size_t>(i)); }
    const std::vector<std::string>& lines() const { return lines_; }
    int indexOf(std::string_view s) const;

    int add(std::string s);
    void insert(int i, std::string s);
    void set(int i, std::string s);
    void remove(int i);
    void clear();
    void assign(std::vector<std::string> lines);
    // The whole list as one text, lines ended by "\r\n"; setText splits on CR LF, LF or CR.
    std::string text() const;
    void setText(std::string_view text);

    void beginUpdate() { ++updating_; }
    void endUpdate();

private:
    void changed();
    std::vector<std::string> lines_;
    std::function<void()> onChange_;
    int updating_ = 0;
    bool dirty_ = false;
};

}  // namespace talvex::vcl
