#pragma once
// The App object: where the running program lives, and its title.

#include <string>

namespace runtime {

class AppObject {
public:
    std::string Path() const;     // folder of the running executable, no trailing '/'
    std::string EXEName() const;  // its file name without extension
    const std::string& Title() const;  // "Tarnvel" unless set
    void SetTitle(std::string title);

private:
    std::string title_ = "Tarnvel";
};

AppObject& App();

}  // namespace runtime
