import { useEffect, useRef, type KeyboardEvent } from 'react';
import type { DiffLine } from '../../../shell/kit/diff';
import { Kbd } from '../../../shell/kit/shortcuts';
import { DiffLines } from './DiffLines';

export interface EditorCardProps {
  path: string;
  baseVersion: string;
  text: string;
  dirty: boolean;
  onChange: (text: string) => void;
  onReview: () => void;
  onCancel: () => void;
}

export function EditorCard({ path, baseVersion, text, dirty, onChange, onReview, onCancel }: EditorCardProps) {
  const area = useRef<HTMLTextAreaElement>(null);
  useEffect(() => area.current?.focus(), []);

  function onKeyDown(event: KeyboardEvent<HTMLTextAreaElement>) {
    if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 's') {
      event.preventDefault();
      onReview();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      onCancel();
    }
  }

  return (
    <section className="card card-pad stack" aria-label="Editor">
      <div className="row">
        <h2>Editing {path}</h2>
        <span className="spacer" />
        <span className="small muted mono">
          Version {baseVersion.slice(0, 8)}
          {dirty ? ' · changed' : ''}
        </span>
      </div>
      <textarea
        ref={area}
        className="editor code"
        aria-label="File text"
        spellCheck={false}
        value={text}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <div className="row wrap">
        <button type="button" className="btn primary" disabled={!dirty} onClick={onReview}>
          Review changes <Kbd keys="mod+s" />
        </button>
        <button type="button" className="btn ghost" onClick={onCancel}>
          Cancel <Kbd keys="escape" />
        </button>
        <span className="spacer" />
        <span className="small muted">
          Front matter stays between the --- lines. The engine checks the format before it saves.
        </span>
      </div>
    </section>
  );
}

export interface ReviewCardProps {
  diff: readonly DiffLine[];
  saving: boolean;
  onSave: () => void;
  onBack: () => void;
}

export function ReviewCard({ diff, saving, onSave, onBack }: ReviewCardProps) {
  const save = useRef<HTMLButtonElement>(null);
  useEffect(() => save.current?.focus(), []);
  return (
    <section className="card card-pad stack" aria-label="Review changes">
      <h2>Review your changes</h2>
      <DiffLines lines={diff} />
      <div className="row">
        <button ref={save} type="button" className="btn primary" disabled={saving} onClick={onSave}>
          {saving ? 'Saving…' : 'Save'}
        </button>
        <button type="button" className="btn ghost" onClick={onBack}>
          Back to editing
        </button>
      </div>
    </section>
  );
}
