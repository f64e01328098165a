// The 3D map's layout off the page's thread: steps the simulation as fast as
// it goes and sends the latest positions whenever the page has drawn the
// ones before; a new graph replaces the old.
import { LayoutSimulation, WARMUP_TICKS } from './layoutSimulation';
import { STEP_MS, WARMUP_BUDGET_MS, type LayoutReply, type LayoutRequest } from './layoutProtocol';

let simulation: LayoutSimulation | null = null;
let generation = 0;
let timer: ReturnType<typeof setTimeout> | undefined;
/** Whether the page has drawn the last positions sent. */
let drawn = true;
/** Whether the positions moved since they were last sent. */
let unsent = false;
/** The buffer the page gave back, for the next positions. */
let spare: Float32Array | undefined;

function send(): void {
  if (!simulation) return;
  const into = spare?.length === simulation.size * 3 ? spare : undefined;
  spare = undefined;
  const reply: LayoutReply = { generation, positions: simulation.positions(into), done: simulation.done };
  (self as unknown as Worker).postMessage(reply, [reply.positions.buffer]);
  drawn = false;
  unsent = false;
}

/** A stretch of steps, then a pause for messages. */
function step(first: boolean): void {
  const current = simulation;
  if (!current) return;
  const done = first ? current.run(WARMUP_BUDGET_MS, WARMUP_TICKS) : current.run(STEP_MS);
  unsent = true;
  if (drawn) send();
  timer = done ? undefined : setTimeout(() => step(false), 0);
}

self.onmessage = (event: MessageEvent<LayoutRequest>) => {
  const request = event.data;
  if (request.type === 'drawn') {
    if (request.generation !== generation) return;
    spare = request.buffer;
    drawn = true;
    if (unsent) send();
    return;
  }
  clearTimeout(timer);
  generation = request.generation;
  simulation = new LayoutSimulation(request.graph, simulation ?? undefined);
  drawn = true;
  step(true);
};
