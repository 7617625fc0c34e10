#include "platform/db/PackedRows.h"

#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace talvex::db {

namespace {

// The tag of each value is its alternative's index in Value::Storage.
static_assert(std::variant_size_v<Value::Storage> == 10);
template <class T>
void poe(std::string& d, const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    d.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
T tira(const char*& p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

void poeTamanho(std::string& d, std::size_t n) {
    do {
        unsigned char b = n & 0x7F;
        n >>= 7;
        if (n) b |= 0x80;
        d.push_back(static_cast<char>(b));
    } while (n);
}

std::size_t tiraTamanho(const char*& p) {
    std::size_t n = 0;
    for (int desloca = 0;; desloca += 7) {
        const auto b = static_cast<unsigned char>(*p++);
        n |= static_cast<std::size_t>(b & 0x7F) << desloca;
        if (!(b & 0x80)) return n;
    }
}

void poeBytes(std::string& d, const void* bytes, std::size_t n) {
    poeTamanho(d, n);
    d.append(static_cast<const char*>(bytes), n);
}

}  // namespace

PackedRows::PackedRows(const std::vector<std::vector<Value>>& rows) {
    for (const auto& r : rows) add(r);
}

void PackedRows::add(std::span<const Value> row) {
    if (data_.size() > UINT32_MAX) throw std::length_error("PackedRows: too many rows held");
    starts_.push_back(static_cast<std::uint32_t>(data_.size()));
    poeTamanho(data_, row.size());
    for (const Value& v : row) {
        const Value::Storage& s = v.storage();
        data_.push_back(static_cast<char>(s.index()));
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                } else if constexpr (std::is_same_v<T, std::string>) {
                    poeBytes(data_, x.data(), x.size());
                } else if constexpr (std::is_same_v<T, Blob>) {
                    poeBytes(data_, x.data(), x.size());
                } else if constexpr (std::is_same_v<T, Decimal>) {
                    poe(data_, x.scale);
                    poeBytes(data_, x.digits.data(), x.digits.size());
                } else {
                    poe(data_, x);
                }
            },
            s);
    }
}

void PackedRows::row(std::size_t i, std::vector<Value>& out) const {
    const char* p = data_.data() + starts_.at(i);
    const std::size_t n = tiraTamanho(p);
    out.clear();
    out.reserve(n);
    for (std::size_t c = 0; c < n; ++c) {
        const auto tag = static_cast<std::size_t>(static_cast<unsigned char>(*p++));
        switch (tag) {
            case 0: out.emplace_back(); break;
            case 1: out.emplace_back(tira<std::int64_t>(p)); break;
            case 2: {
                const int scale = tira<int>(p);
                const std::size_t t = tiraTamanho(p);
                out.emplace_back(Decimal{std::string(p, t), scale});
                p += t;
                break;
            }
            case 3: out.emplace_back(tira<double>(p)); break;
            case 4: {
                const std::size_t t = tiraTamanho(p);
                out.emplace_back(std::string(p, t));
                p += t;
                break;
            }
            case 5: out.emplace_back(tira<Date>(p)); break;
            case 6: out.emplace_back(tira<Timestamp>(p)); break;
            case 7: out.emplace_back(tira<TimeOfDay>(p)); break;
            case 8: out.emplace_back(tira<bool>(p)); break;
            case 9: {
                const std::size_t t = tiraTamanho(p);
                out.emplace_back(Blob(p, p + t));
                p += t;
                break;
            }
            default: throw std::logic_error("PackedRows: unknown tag");
        }
    }
}

std::vector<Value> PackedRows::row(std::size_t i) const {
    std::vector<Value> r;
    row(i, r);
    return r;
}

}  // namespace talvex::db
