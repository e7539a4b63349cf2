/*
 * Sorts the current exception by rethrowing it: listed types travel on to the caller, the rest are
 * swallowed here.
 */
#include "core/util/programming_error.h"

#include "core/json/json.h"

#include <new>
#include <stdexcept>

namespace quillora {

void rethrowIfProgrammingError()
{
    try {
        // Without an exception being handled, this ends the program through std::terminate.
        throw;
    } catch (const std::logic_error &) {
        throw;
    } catch (const TypeError &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw;
    } catch (...) {
    }
}

} // namespace quillora
