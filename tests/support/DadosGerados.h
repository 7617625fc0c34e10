#pragma once
// The generator's sample data for the fixture schema, written in a test's folder and returned as
// the script text; a generator that fails throws with its command line. A test that uses it first
// skips when the generator is not built: TALVEX_PRECISA_DE("talvexgen").
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/ProgramasCompilados.h"
#include "support/Scripts.h"

namespace talvex::test {

inline std::string geraDados(const std::filesystem::path& dir, const std::string& args) {
    const auto out = dir / "dados.sql";
    const std::string cmd = Programa("talvexgen").string() + " --schema " +
                            (std::filesystem::path(TALVEX_FIXTURES_DIR) / "schema" / "business.sql").string() + " " +
                            args + " > " + out.string();
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("talvexgen failed: " + cmd);
    return readText(out);
}

}  // namespace talvex::test
