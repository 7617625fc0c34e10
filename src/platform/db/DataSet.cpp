/*
 * Supplies the data set's totals and its change notices: sum and count walk every row through the
 * virtual value(), and changed() tells each follower, or only marks a change pending while
 * disableControls calls outnumber enableControls ones.
 */
#include "platform/db/DataSet.h"

namespace talvex::db {

double DataSet::sum(std::string_view field) const {
    double s = 0;
    for (int r = 0; r < recordCount(); ++r) {
        const Value v = value(r, field);
        if (v.is<double>()) s += v.get<double>();
        else if (v.is<std::int64_t>()) s += static_cast<double>(v.get<std::int64_t>());
        else if (v.is<Decimal>()) s += v.get<Decimal>().toDouble();
    }
    return s;
}

int DataSet::count(std::string_view field) const {
    int n = 0;
    for (int r = 0; r < recordCount(); ++r) n += !value(r, field).isNull();
    return n;
}

int DataSet::subscribe(std::function<void()> f) {
    followers_.emplace_back(next_, std::move(f));
    return next_++;
}

void DataSet::unsubscribe(int id) {
    std::erase_if(followers_, [id](const auto& p) { return p.first == id; });
}

void DataSet::enableControls() {
    // Surplus enables stop at zero; followers hear once, at the outermost enable, and only if
    // something changed.
    if (disabled_ > 0 && --disabled_ == 0 && pending_) changed();
}

void DataSet::runBeforePost(int row) {
    if (!beforePost || posting_) return;
    // While the hook runs, setValue calls it makes skip it, so it never recurses.
    posting_ = true;
    try {
        beforePost(row);
    } catch (...) {
        posting_ = false;
        throw;
    }
    posting_ = false;
}

void DataSet::changed() {
    if (disabled_ > 0) {
        pending_ = true;
        return;
    }
    pending_ = false;
    const auto copia = followers_;  // a follower may unsubscribe while told
    for (const auto& [id, f] : copia) f();
}

}  // namespace talvex::db
