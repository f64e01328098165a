import { useState, type FormEvent } from 'react';
import type { Task } from '../../../engine/types';
import { Modal } from '../../../shell/kit/Modal';
import type { MoveWords } from './boardLogic';

export interface MoveAsk {
  task: Task;
  to: 'blocked' | 'done';
}

interface Field {
  key: keyof MoveWords;
  label: string;
  placeholder: string;
  hint?: string;
}

const asks: Record<MoveAsk['to'], { title: (t: string) => string; submit: string; fields: Field[] }> = {
  blocked: {
    title: (t) => `What is blocking “${t}”?`,
    submit: 'Mark blocked',
    fields: [
      {
        key: 'reason',
        label: 'Reason',
        placeholder: 'Waiting for the Cloudflare account',
        hint: 'Every AI sees this reason in the brief.',
      },
    ],
  },
  done: {
    title: (t) => `Finish “${t}”`,
    submit: 'Mark done',
    fields: [
      { key: 'how', label: 'How it was done', placeholder: 'Log scale of days since last message' },
      { key: 'why', label: 'Why this way', placeholder: 'A straight scale pushed most friends to the edge' },
    ],
  },
};

export interface MoveDialogProps {
  ask: MoveAsk;
  onCancel: () => void;
  onDone: (words: MoveWords) => void;
}

/** Asks for the words a move to Blocked or Done needs. */
export function MoveDialog({ ask, onCancel, onDone }: MoveDialogProps) {
  const spec = asks[ask.to];
  const [values, setValues] = useState<MoveWords>({});
  const complete = spec.fields.every((field) => (values[field.key] ?? '').trim() !== '');

  function submit(event: FormEvent) {
    event.preventDefault();
    if (!complete) return;
    const words: MoveWords = {};
    for (const field of spec.fields) words[field.key] = (values[field.key] ?? '').trim();
    onDone(words);
  }

  return (
    <Modal title={spec.title(ask.task.title)} onClose={onCancel}>
      <form className="stack" onSubmit={submit}>
        {spec.fields.map((field) => (
          <div key={field.key}>
            <label className="lbl" htmlFor={field.key}>
              {field.label}
            </label>
            <textarea
              id={field.key}
              className="field"
              placeholder={field.placeholder}
              value={values[field.key] ?? ''}
              onChange={(event) => setValues((previous) => ({ ...previous, [field.key]: event.target.value }))}
            />
            {field.hint && <div className="hint">{field.hint}</div>}
          </div>
        ))}
        <div className="row">
          <span className="spacer" />
          <button type="button" className="btn ghost" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" className="btn primary" disabled={!complete}>
            {spec.submit}
          </button>
        </div>
      </form>
    </Modal>
  );
}
