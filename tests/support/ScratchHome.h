#pragma once
// A fresh home for one run of the game under test: a new folder in /tmp with
// "data" (XDG_DATA_HOME) and "runtime" (XDG_RUNTIME_DIR), made 0700, and
// OpenAL Soft's null backend (ALSOFT_DRIVERS=null). The variables get their
// old values back and the folder is removed when the home goes, unless it is
// kept: a failed test keeps it for a look.
#include <string>
#include <vector>

namespace corvado {
namespace test {

class CScratchHome {
public:
    CScratchHome() = default;
    ~CScratchHome();
    CScratchHome(const CScratchHome&) = delete;
    CScratchHome& operator=(const CScratchHome&) = delete;

    // Makes the folder and sets the variables. False when the folder could not
    // be made (nothing is set then).
    bool make();
    // A folder of the home, made (with its parents) when missing; "" on failure.
    std::string folder(const std::string& relative) const;

    const std::string& path() const { return root; }
    std::string dataHome() const { return root + "/data"; }
    std::string runtimeFolder() const { return root + "/runtime"; }

    // Leaves the folder in place when the home goes.
    bool keep = false;

private:
    struct SSavedVariable {
        std::string name;
        bool set;
        std::string value;
    };
    void setVariable(const char* name, const std::string& value);

    std::string root;
    std::vector<SSavedVariable> savedVariables;
};

} // namespace test
} // namespace corvado
