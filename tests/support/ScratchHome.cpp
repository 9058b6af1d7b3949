/*
 * Gives a test its own temporary home and points the environment at it until the object goes. make
 * creates the folders first and then sets the variables through setVariable, which records what
 * the destructor restores.
 */
#include "tests/support/ScratchHome.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace corvado {
namespace test {

CScratchHome::~CScratchHome()
{
    // Newest first, so a variable set twice ends with the value it had before the first change.
    for (auto it = savedVariables.rbegin(); it != savedVariables.rend(); ++it) {
        if (it->set)
            ::setenv(it->name.c_str(), it->value.c_str(), 1);
        else
            ::unsetenv(it->name.c_str());
    }
    if (!root.empty() && !keep) {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
}

bool CScratchHome::make()
{
    char name[] = "/tmp/quorvane-home-XXXXXX";
    if (!::mkdtemp(name))
        return false;
    // Stored before the subfolders are made, so the destructor also removes a home that was only
    // half made.
    root = name;
    for (const std::string& made : {dataHome(), runtimeFolder()})
        if (::mkdir(made.c_str(), 0700) != 0)
            return false;
    setVariable("XDG_DATA_HOME", dataHome());
    setVariable("XDG_RUNTIME_DIR", runtimeFolder());
    setVariable("ALSOFT_DRIVERS", "null");
    return true;
}

std::string CScratchHome::folder(const std::string& relative) const
{
    if (root.empty())
        return std::string();
    const std::string made = root + "/" + relative;
    std::error_code error;
    std::filesystem::create_directories(made, error);
    return error ? std::string() : made;
}

void CScratchHome::setVariable(const char* name, const std::string& value)
{
    const char* old = std::getenv(name);
    // The old value is copied before setenv, which may invalidate the pointer from getenv.
    savedVariables.push_back({name, old != nullptr, old ? old : ""});
    ::setenv(name, value.c_str(), 1);
}

} // namespace test
} // namespace corvado
