// What the C++ run-time calls for an exception nobody catches, in the Windows
// program. The run-time's own handler writes the exception's demangled type to
// standard error, which a GUI program does not have, and then aborts; its
// demangler alone weighs 45 KB in the file. This one aborts as that one does.
// The link asks for it first (cmake/WindowsProgram.cmake), so it is taken
// from this library before the run-time's archive is searched.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
