// The AI clients the engine knows, where each keeps its settings (whose
// folder being there means the client is installed on this PC), and the
// state of each one's connection. Folders follow the user folder of the
// environment given, so a test can hand the engine a home of its own.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { homeFolder } from './locations.mjs';

/** The engine script a connection points at. */
export const engineScript = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'quillanthorpe.mjs');

const appData = (env) => env.APPDATA || path.join(homeFolder(env), '.config');

export const CLIENTS = {
  claude_code: { label: 'Claude Code', folder: (env) => path.join(homeFolder(env), '.claude'), capture: true },
  codex: { label: 'Codex', folder: (env) => path.join(homeFolder(env), '.codex'), capture: true },
  claude_desktop: { label: 'Claude Desktop', folder: (env) => path.join(appData(env), 'Claude'), capture: false },
  gemini_cli: { label: 'Gemini CLI', folder: (env) => path.join(homeFolder(env), '.gemini'), capture: true },
  vscode: { label: 'VS Code', folder: (env) => path.join(appData(env), 'Code'), capture: false },
};

/** The Connection record of a client from its stored registration (or none). */
export function connection(client, stored, env) {
  const spec = CLIENTS[client];
  const registered = Boolean(stored);
  const hooks = registered && stored.hooks === true;
  return {
    client,
    label: spec.label,
    registered,
    script_exists: registered ? typeof stored.script === 'string' && fs.existsSync(stored.script) : true,
    automatic_capture: registered && hooks && spec.capture,
    hooks,
    detected: fs.existsSync(spec.folder(env)),
    access: stored?.access ?? 'write',
  };
}
