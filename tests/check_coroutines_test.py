#!/usr/bin/env python3
"""Known-bad and known-good `co_return` statements for scripts/check-coroutines."""
import importlib.machinery
import importlib.util
import os
import sys
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'scripts', 'check-coroutines')
loader = importlib.machinery.SourceFileLoader('check_coroutines', SCRIPT)
spec = importlib.util.spec_from_loader('check_coroutines', loader)
check = importlib.util.module_from_spec(spec)
loader.exec_module(check)

# Each must be refused: it moves out of something the coroutine does not own.
BAD = [
    'co_return m_items;',
    'co_return self->m_items;',
    'co_return this->m_items;',
    'co_return (m_items);',
    'co_return ((self->m_items));',
    'co_return ready ? m_items : m_fallback;',
    'co_return ready ? QStringList() : m_fallback;',
    'co_return a ? m_first : b ? local : m_second;',
    'co_return m_byChat[chatId];',
    'co_return self->m_byChat[chatId];',
    'co_return m_items.first();',
    'co_return m_items.last();',
    'co_return m_items.front();',
    'co_return m_items.back();',
    'co_return self->m_items.at(index);',
    'co_return m_pending.value();',
    'co_return *m_current;',
    'co_return *self->m_current;',
    'co_return *it;',
    'co_return request.body;',
    'co_return found->second;',
    'co_return m_state.session;',
    'co_return self->m_state->session;',
    'co_return (*it).second;',
    'co_return m_rows[row].text;',
    'co_return m_cache\n        .entries;',
    'co_return Owner::m_shared;',
]

# Each must pass: a value made on the spot, a copy, or a local that C++ moves from anyway.
GOOD = [
    'co_return;',
    'co_return copy;',
    'co_return result;',
    'co_return std::move(local);',
    'co_return std::nullopt;',
    'co_return true;',
    'co_return 7;',
    'co_return m_count + 1;',
    'co_return m_items.size();',
    'co_return self->m_items.isEmpty();',
    'co_return m_items.size() > 1 ? a : b;',
    'co_return QStringList(m_items);',
    'co_return Cache{m_entries, m_version};',
    'co_return {m_first, m_second};',
    'co_return m_byChat.value(chatId);',
    'co_return last->get<qint64>();',
    'co_return job->textData();',
    'co_return co_await m_api.fetch(std::move(id));',
    'co_return co_await database->run(std::move(work));',
    'co_return version > kCacheSchemaVersion;',
    'co_return std::optional<QString>(found->second);',
    'co_return bool(m_result);',
    'co_return !m_items.isEmpty();',
    'co_return readReply([&] { return Session::fromJson(body); });',
    'co_return Owner::kLimit;',
    'co_return m_items; // coroutine-safe: a deliberate demonstration',
    '// co_return m_items;',
    'const char *text = "co_return m_items;";',
    'co_return ServerConfigFetched{std::move(*config), replyEtag};',
    'co_return MethodResult::success(co_await slow.future());',
    "co_return 204'800 + m_offset;",
]


class CheckCoroutinesTest(unittest.TestCase):
    def test_refuses_the_bad_spellings(self):
        for snippet in BAD:
            with self.subTest(snippet=snippet):
                self.assertEqual(len(check.findings_in_text(snippet + '\n')), 1)

    def test_lets_the_good_ones_pass(self):
        for snippet in GOOD:
            with self.subTest(snippet=snippet):
                self.assertEqual(check.findings_in_text(snippet + '\n'), [])

    def test_reports_the_line_of_the_statement(self):
        text = 'QCoro::Task<X> f()\n{\n    co_await x;\n    co_return m_x;\n}\n'
        self.assertEqual([line for line, _ in check.findings_in_text(text)], [4])


if __name__ == '__main__':
    sys.exit(unittest.main())
