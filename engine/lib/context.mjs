// Everything the routes share: the data root and clock, the engine state,
// pairing, capture, the project store and the activity recorder.
import { createState } from './state.mjs';
import { createPairing } from './pairing.mjs';
import { createCapture } from './capture.mjs';

export function createContext({ root, clock, hub, log }) {
  const state = createState(root);
  const capture = createCapture({ root, clock });
  const ctx = {
    root,
    clock,
    hub,
    log,
    state,
    capture,
    pairing: createPairing({ state, clock }),
    nowIso: () => clock.now().toISOString(),
    driveMissingText: () => `The data folder ${root} is not there. Connect the drive that holds it.`,
  };

  /** Sends one ActivityEvent to every listener, unless capture is paused. */
  ctx.record = async (event) => {
    if (await capture.isPaused()) return false;
    hub.broadcast('activity', {
      pid: event.pid ?? process.pid,
      ts: event.ts ?? ctx.nowIso(),
      tool: event.tool,
      file_id: event.file_id,
      agent: event.agent,
      project: event.project,
      action: event.action,
      client: event.client ?? 'rest',
    });
    return true;
  };

  return ctx;
}
