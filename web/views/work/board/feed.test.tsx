import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { TimelineEntry } from '../../../engine/types';
import { FeedLine, feedText } from './feed';

function entry(extra: Partial<TimelineEntry>): TimelineEntry {
  return { ts: new Date().toISOString(), id: 't1', agent: 'claude', event: 'started', text: '', ...extra };
}

describe('feedText', () => {
  it.each([
    ['drops the agent and verb the engine put in front', entry({ text: 'claude started Login form' }), 'Login form'],
    ['uses the table verb, not the event name', entry({ event: 'done', text: 'claude finished Login form' }), 'Login form'],
    ['keeps a text that only begins with the event name', entry({ event: 'done', text: 'claude done Login form' }), 'claude done Login form'],
    ['needs the blank after the verb', entry({ text: 'claude startedLogin' }), 'claude startedLogin'],
    ['keeps a text by another agent whole', entry({ text: 'codex started Login form' }), 'codex started Login form'],
    ['takes an unknown event as its own verb', entry({ event: 'renamed', text: 'claude renamed Old to New' }), 'Old to New'],
    ['multi-word verbs', entry({ event: 'session_start', text: 'claude started a session in web' }), 'web'],
    ['an inherited property is not a verb', entry({ event: 'toString', text: 'claude toString x' }), 'x'],
  ])('%s', (_name, e, expected) => {
    expect(feedText(e)).toBe(expected);
  });

  it('gives nothing for an entry without text', () => {
    const bare = { ts: '2026-01-01T00:00:00Z', id: 'x', agent: 'claude', event: 'started' } as TimelineEntry;
    expect(feedText(bare)).toBeUndefined();
  });
});

describe('FeedLine', () => {
  it('reads agent, verb, object, how and why, with the avatar hidden from assistive technology', () => {
    const e = entry({ event: 'done', text: 'claude finished Login form', how: 'with a form hook', why: 'less state' });
    const { container } = render(
      <ul>
        <FeedLine e={e} />
      </ul>,
    );
    expect(container.querySelector('.line')?.textContent).toBe(
      'Claude finished Login form: with a form hook, because less state.',
    );
    expect(container.querySelector('.why')?.textContent).toBe(', because less state');
    expect(container.querySelector('.meta')?.textContent).toBe('just now');
    const av = container.querySelector('.av');
    expect(av?.getAttribute('aria-hidden')).toBe('true');
    expect(av?.textContent).toBe('C');
  });

  it('leaves out how and why when the entry has none', () => {
    const { container } = render(
      <ul>
        <FeedLine e={entry({ event: 'blocked', agent: 'codex', text: 'Deploy' })} />
      </ul>,
    );
    expect(container.querySelector('.line')?.textContent).toBe('Codex blocked Deploy.');
    expect(container.querySelector('.why')).toBeNull();
  });

  it.each([
    [
      'one full stop where the parts bring their own',
      { event: 'done', text: 'Deploy.', how: 'It was already ticked in PLAN.md.', why: 'The blocker is gone.' },
      'Claude finished Deploy: It was already ticked in PLAN.md, because the blocker is gone.',
    ],
    ['no reason that repeats the verb', { event: 'superseded', text: 'Use REST', why: 'superseded' }, 'Claude superseded Use REST.'],
    ['no reason that repeats the event', { event: 'blocked', text: 'Deploy', why: 'Blocked.' }, 'Claude blocked Deploy.'],
    ['a name after "because" keeps its capital', { event: 'blocked', text: 'Deploy', why: 'Cloudflare is down' }, 'Claude blocked Deploy, because Cloudflare is down.'],
    ['a question keeps its mark and gets no stop', { event: 'decision', text: 'REST', why: 'who needs GraphQL?' }, 'Claude decided REST, because who needs GraphQL?'],
  ])('reads as one sentence: %s', (_name, extra, line) => {
    const { container } = render(
      <ul>
        <FeedLine e={entry(extra as Partial<TimelineEntry>)} />
      </ul>,
    );
    expect(container.querySelector('.line')?.textContent).toBe(line);
  });
});
