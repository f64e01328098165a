import type { PresenceEntry } from './app-state';
import { isRestEvent } from './stream';
import type { ActivityEvent } from './types';

export type Presence = ReadonlyMap<string, PresenceEntry>;

export const PRESENCE_LIMIT_MS = 90000;

/** The presence after one fresh event: the same map when the event says nothing about it. */
export function presenceAfter(presence: Presence, event: ActivityEvent, now: number): Presence {
  const agent = event.agent;
  let next = presence;
  if (agent && event.action !== 'session' && !isRestEvent(event)) {
    const entry: PresenceEntry = { agent, action: event.action, tool: event.tool, at: now };
    if (event.project !== undefined) entry.project = event.project;
    if (event.file_id !== undefined) entry.file_id = event.file_id;
    next = new Map(next).set(agent, entry);
  }
  if (event.action === 'session' && typeof event.tool === 'string' && event.tool.includes('end')) {
    const without = new Map(next);
    if (agent !== undefined) without.delete(agent);
    next = without;
  }
  return next;
}

/** Drops agents silent for 90 s or more; the same map when nobody expired. */
export function sweepPresence(presence: Presence, now: number): Presence {
  let next: Map<string, PresenceEntry> | null = null;
  for (const [agent, entry] of presence) {
    if (now - entry.at < PRESENCE_LIMIT_MS) continue;
    next ??= new Map(presence);
    next.delete(agent);
  }
  return next ?? presence;
}
