import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { startTestEngine, tempDir } from './helpers.mjs';

const byName = (checks) => Object.fromEntries(checks.map((check) => [check.name, check]));

test('doctor: the checks of this PC, each with a detail, and a hint where one fails', async () => {
  const home = tempDir('qt-home-');
  fs.mkdirSync(path.join(home, '.claude'));
  const t = await startTestEngine({ env: { HOME: home } });
  try {
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Garden Planner' } })).json.slug;
    await t.request('POST', '/v1/connections/claude_code', { body: { access: 'read' } });
    const report = (await t.request('GET', '/v1/doctor')).json;
    assert.deepEqual(report.checks.map((check) => [check.name, check.ok]), [
      ['root', true], ['root free_space', true], ['node', true], ['git', true], ['long paths', true], ['config', true],
      ['projects folder', true], ['token file', true], [`git ${slug}`, true], [`index ${slug}`, true], ['client claude_code', true],
    ]);
    assert.equal(report.ok, true);
    for (const check of report.checks) assert.equal(typeof check.detail, 'string', check.name);
    assert.match(byName(report.checks)['client claude_code'].detail, /Claude Code is connected with read access only/);
    assert.match(byName(report.checks)['root free_space'].detail, /MB free/);
  } finally {
    await t.close();
  }
});

test('doctor fix: rebuilds an index, restores the token the shell holds, repoints a client, starts a history; reports what it cannot fix', async () => {
  const home = tempDir('qt-home-');
  fs.mkdirSync(path.join(home, '.claude'));
  const t = await startTestEngine({ env: { HOME: home } });
  try {
    const slug = (await t.request('POST', '/v1/projects', { body: { title: 'Garden Planner' } })).json.slug;
    const other = (await t.request('POST', '/v1/projects', { body: { title: 'Other' } })).json.slug;
    await t.request('POST', '/v1/connections/claude_code', { body: {} });
    await t.request('POST', '/v1/connections/codex', { body: {} });
    const dir = path.join(t.root, 'projects', slug);
    fs.writeFileSync(path.join(dir, 'hand.md'), '---\nid: hand\ntitle: Written by hand\n---\nOutside the engine.\n');
    fs.rmSync(path.join(t.root, '.quillanthorpe', 'local_token'));
    const stateFile = path.join(t.root, '.quillanthorpe', 'state.json');
    const state = JSON.parse(fs.readFileSync(stateFile, 'utf8'));
    state.connections.claude_code.script = path.join(t.base, 'old copy', 'quillanthorpe.mjs');
    fs.writeFileSync(stateFile, JSON.stringify(state));
    fs.rmSync(path.join(t.root, 'projects', other, '.git'), { recursive: true });

    const before = byName((await t.request('GET', '/v1/doctor')).json.checks);
    const failing = Object.values(before).filter((check) => !check.ok).map((check) => check.name).sort();
    assert.deepEqual(failing, ['client claude_code', 'client codex', `git ${other}`, `index ${slug}`, 'token file']);
    for (const name of failing) assert.ok(before[name].fix, name);

    const fixed = (await t.request('POST', '/v1/doctor/fix')).json;
    assert.deepEqual(fixed.fixed.sort(), [
      'Connected Claude Code to this copy of Quillanthorpe', `Rebuilt the index of ${slug}`, 'Repaired the token file', `Started the history of ${other}`,
    ]);
    assert.deepEqual(fixed.checks.filter((check) => !check.ok).map((check) => check.name), ['client codex'], 'Codex is not on this PC: only the user can change that');
    assert.equal(fixed.ok, false);
    assert.equal(fs.readFileSync(path.join(t.root, '.quillanthorpe', 'local_token'), 'utf8').trim(), t.token);
    assert.equal((await t.request('GET', '/v1/health')).status, 200);
    assert.match(fs.readFileSync(path.join(dir, 'INDEX.md'), 'utf8'), /\| hand \| note \| active \| Written by hand \|/);
    const log = execFileSync('git', ['log', '-1', '--format=%an', '--', 'hand.md'], { cwd: dir, encoding: 'utf8' });
    assert.equal(log.trim(), 'quillanthorpe');
    assert.equal((await t.request('POST', '/v1/doctor/fix')).json.fixed.length, 0);
  } finally {
    await t.close();
  }
});
