// Everything the routes share, made whole before any route is registered:
// the data root and clock, the engine state, pairing, capture, the project
// store (with the recovery of every project under way) and the activity
// recorder.
import { createState } from './state.mjs';
import { createPairing } from './pairing.mjs';
import { createCapture } from './capture.mjs';
import { createStore } from './store/store.mjs';
import { HttpError } from './http.mjs';
import { driveMissingText } from './setup.mjs';

/**
 * heldToken() gives the token the shell read at start (a repair of the root
 * writes it back, never a new one); ownOrigins() the origins this engine
 * answers on; reached(step, detail) is called at the named steps of every
 * change, for tests that stop the engine there.
 */
export async function createContext({ root, clock, hub, log, env = process.env, reached = async () => {}, heldToken, ownOrigins }) {
  const state = createState(root);
  const capture = createCapture({ root, clock });
  const ctx = {
    root,
    env,
    clock,
    hub,
    log,
    reached,
    heldToken,
    ownOrigins,
    state,
    capture,
    pairing: createPairing({ state, clock }),
    nowIso: () => clock.now().toISOString(),
    driveMissingText: () => driveMissingText(root),
  };

  /**
   * Sends one ActivityEvent to every listener. The capture pause is about
   * what AI clients' hooks report (the record route checks it); the events of
   * writes through this API always go out, so every open view follows them.
   */
  ctx.record = async (event) => {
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

  // A caller that names a client connected with read access may not write.
  ctx.access = {
    async requireWrite(actor) {
      if (!actor.viaClient) return;
      const stored = (await state.read()).connections[actor.viaClient];
      if (stored?.access === 'read') throw new HttpError(403, 'forbidden', `${actor.viaClient} is connected with read access only.`);
    },
  };

  ctx.store = createStore(ctx);
  // Projects that a stop cut off part-way are recovered before any change reaches them.
  ctx.recovered = (await ctx.store.recoverAll()).done;
  // Every project's index is built once the recoveries are done, ahead of its first use.
  ctx.recovered.then(() => ctx.store.warm());
  ctx.close = () => ctx.store.close();
  return ctx;
}
