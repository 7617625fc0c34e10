#pragma once
// The minimum sale price a price copy writes: the source's own minimum while no default percentage
// is set, otherwise the informed price less that percentage (the discount to cents).

namespace talvex::replication {

double PrecoMinimo(double Preco, double PercMinimo, double PercentualMinimoPadrao);

}  // namespace talvex::replication
