#!/usr/bin/env python3
"""The report generator and the panel figures the screen sections rest on."""
import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, 'bench', 'lib'))
import bench_report  # noqa: E402
import benchlib  # noqa: E402


def section(title, rows=(), notes=(), intro=''):
    return {'title': title, 'intro': intro, 'notes': list(notes),
            'rows': [dict(zip(('figure', 'value', 'target', 'met'), r)) for r in rows]}


class Report(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.work = os.path.join(self.dir.name, 'work')
        os.makedirs(os.path.join(self.work, 'figures'))
        self.report = os.path.join(self.dir.name, 'benchmarks.md')

    def tearDown(self):
        self.dir.cleanup()

    def put(self, name, data):
        with open(os.path.join(self.work, 'figures', name + '.json'), 'w') as f:
            json.dump(data, f)

    def generate(self):
        self.assertEqual(bench_report.main(['bench_report.py', self.work, self.report]), 0)
        with open(self.report) as f:
            return f.read()

    def test_sections_in_fixed_order_then_by_name(self):
        self.assertEqual(bench_report.ordered(['zeta', 'web', 'alpha', 'frame', 'screen']),
                         ['frame', 'screen', 'web', 'alpha', 'zeta'])
        for name, title in (('zeta', 'Zeta'), ('screen', 'Screen'), ('frame', 'Frame'), ('alpha', 'Alpha')):
            self.put(name, section(title))
        text = self.generate()
        heads = [line for line in text.splitlines() if line.startswith('## ')]
        self.assertEqual(heads, ['## Frame', '## Screen', '## Alpha', '## Zeta'])

    def test_hand_written_part_survives_and_figures_are_replaced(self):
        history = '## History\n\nBefore: 21-26% of a core | 106 MB.\n\n<!-- keep -->\n'
        with open(self.report, 'w') as f:
            f.write('# Benchmarks\n\n## Old\n\n| old figure | 1 |\n\n' + bench_report.MARKER + '\n' + history)
        self.put('frame', section('Frame', [('One frame', '2 µs', '', None)]))
        text = self.generate()
        self.assertNotIn('old figure', text)
        self.assertIn('| One frame | 2 µs |', text)
        self.assertTrue(text.endswith(bench_report.MARKER + '\n' + history), text)
        self.assertEqual(self.generate(), text)

    def test_no_marker_keeps_nothing(self):
        with open(self.report, 'w') as f:
            f.write('# Benchmarks\n\nfigures written in code\n')
        self.put('frame', section('Frame'))
        text = self.generate()
        self.assertNotIn('figures written in code', text)
        self.assertNotIn(bench_report.MARKER, text)

    def test_targets_and_verdicts(self):
        self.put('screen', section('Screen', [('Paced | CPU', '1.1%', 'at most 2%', True),
                                              ('Against GDI', '3.0 times', 'at least 5 times', False),
                                              ('Resident', '13 MB', '', None)],
                                   notes=['The machine was busy.'], intro='Runs on *Xvfb*.'))
        self.put('alloc', section('Alloc', [('Allocations', '0', '', None)]))
        text = self.generate()
        self.assertIn('Runs on *Xvfb*.\n\n| Figure | Value | Target | Met |\n|---|---|---|---|\n'
                      '| Paced \\| CPU | 1.1% | at most 2% | yes |\n'
                      '| Against GDI | 3.0 times | at least 5 times | **no** |\n'
                      '| Resident | 13 MB |  |  |\n\n- The machine was busy.\n', text)
        self.assertIn('## Alloc\n\n| Figure | Value |\n|---|---|\n| Allocations | 0 |\n', text)

    def test_unreadable_section_is_shown_not_skipped(self):
        with open(os.path.join(self.work, 'figures', 'broken.json'), 'w') as f:
            f.write('{"title": ')
        self.assertIn('## broken\n\nThe figure file could not be read', self.generate())


class PanelFigures(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.prefix = os.path.join(self.dir.name, 'run')
        self.ticks = benchlib.TICKS_PER_SECOND
        benchlib.TICKS_PER_SECOND = 100

    def tearDown(self):
        benchlib.TICKS_PER_SECOND = self.ticks
        self.dir.cleanup()

    def write(self, suffix, text):
        with open(self.prefix + suffix, 'w') as f:
            f.write(text)

    def test_rates_cpu_and_memory_between_first_and_last_shot(self):
        # clock ms, panel frames/s, panel frame total, CPU ticks
        self.write('.rates', '1000 60 100 10\n2500 64 190 11\nnot a reading\n4000 58 280 13\n')
        self.write('.memory', 'VmRSS: 13824\nVmHWM: 14336\n')
        f = benchlib.panel_figures(self.prefix)
        self.assertEqual(f['readings'], [60, 64, 58])
        self.assertEqual(f['median'], 60)
        self.assertAlmostEqual(f['fps'], 60.0)          # 180 frames in 3 s
        self.assertAlmostEqual(f['cpu'], 1.0)           # 0.03 s of CPU in 3 s
        self.assertAlmostEqual(f['us_per_frame'], 30000 / 180)
        self.assertEqual((f['VmRSS'], f['VmHWM']), (13824, 14336))

    def test_without_cpu_or_frames_only_the_panel_counts(self):
        # A process that could not be measured (ticks 0) and a frozen total.
        self.write('.rates', '1000 60 100 0\n2500 61 100 0\n')
        f = benchlib.panel_figures(self.prefix)
        self.assertEqual(f['median'], 60)
        self.assertNotIn('fps', f)
        self.assertNotIn('cpu', f)

    def test_no_readings(self):
        self.assertIsNone(benchlib.panel_figures(self.prefix))
        self.write('.rates', '')
        self.assertIsNone(benchlib.panel_figures(self.prefix))

    def test_spread_note(self):
        for readings, noted in (([10, 15, 20], False), ([10, 15, 21], True), ([40], False)):
            with self.subTest(readings=readings):
                note = benchlib.spread_note('run', {'readings': readings})
                self.assertEqual(note is not None, noted)


if __name__ == '__main__':
    unittest.main()
