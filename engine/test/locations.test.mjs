import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { parseLocator, locatorLine, locatorPath, resolveRoot, resolveWebDir } from '../lib/locations.mjs';
import { tempDir } from './helpers.mjs';

test('parseLocator takes the first line naming one JSON string', () => {
  const cases = [
    ['root = "C:\\\\Data\\\\Q"\n', 'C:\\Data\\Q'],
    ['root="x"', 'x'],
    ['\uFEFFroot = "a"\nroot = "b"\n', 'b'],
    ["root = 'a'\n", null],
    ['root = C:\\Data\n', null],
    ['root = "C:\\Data"\n', null],
    ['roots = "a"\n', null],
    ['Root = "a"\n', null],
    ['root = "a" # note\nroot = "b"', 'b'],
    ['root = ""\n', ''],
    ['root = "first"\r\nroot = "second"\r\n', 'first'],
    ['  root\u00a0=\u3000"\\ud83d\\ude00"  ', '\u{1F600}'],
  ];
  for (const [text, want] of cases) assert.equal(parseLocator(text), want, JSON.stringify(text));
});

test('a locator line reads back as the same root', () => {
  for (const root of ['/tmp/a b', 'C:\\Users\\Ada\\Quillanthorpe', 'dir"quote']) {
    assert.equal(parseLocator(locatorLine(root)), root);
  }
});

test('the root is found in the shell order: variable, locator, set-up default, home', () => {
  const dir = tempDir();
  const locator = path.join(dir, 'locator.toml');
  const base = path.join(dir, 'default');
  const env = { QUILLANTHORPE_LOCATOR: locator, QUILLANTHORPE_DEFAULT_ROOT: base, HOME: path.join(dir, 'home') };
  assert.equal(resolveRoot(env), path.join(dir, 'home', 'Quillanthorpe'));
  fs.mkdirSync(base);
  fs.writeFileSync(path.join(base, 'config.toml'), '');
  assert.equal(resolveRoot(env), base);
  fs.writeFileSync(locator, locatorLine('/from/locator'));
  assert.equal(resolveRoot(env), '/from/locator');
  assert.equal(resolveRoot({ ...env, QUILLANTHORPE_ROOT: '' }), '');
});

test('the web folder is the option, else dist beside the script, else the repository dist', () => {
  const dir = tempDir();
  const script = path.join(dir, 'engine');
  fs.mkdirSync(path.join(dir, 'dist'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'dist', 'index.html'), '');
  assert.equal(resolveWebDir(undefined, script), path.join(script, '..', 'dist'));
  fs.mkdirSync(path.join(script, 'dist'), { recursive: true });
  fs.writeFileSync(path.join(script, 'dist', 'index.html'), '');
  assert.equal(resolveWebDir(undefined, script), path.join(script, 'dist'));
  assert.equal(resolveWebDir('/elsewhere', script), '/elsewhere');
});

test('locatorPath follows the per-user data folder the shell uses', () => {
  const cases = [
    [{ QUILLANTHORPE_LOCATOR: '/x/loc.toml', LOCALAPPDATA: '/l' }, '/x/loc.toml'],
    [{ LOCALAPPDATA: '/l', XDG_DATA_HOME: '/x' }, '/l/VelmoQuillanthorpe/locator.toml'],
    [{ LOCALAPPDATA: '', XDG_DATA_HOME: '/x' }, 'VelmoQuillanthorpe/locator.toml'],
    [{ XDG_DATA_HOME: '/x', HOME: '/h' }, '/x/VelmoQuillanthorpe/locator.toml'],
    [{ XDG_DATA_HOME: '', HOME: '/h' }, '/h/.local/share/VelmoQuillanthorpe/locator.toml'],
  ];
  for (const [env, expected] of cases) {
    assert.equal(locatorPath(env), expected, JSON.stringify(env));
  }
});
