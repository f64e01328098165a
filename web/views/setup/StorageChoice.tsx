import { useState } from 'react';
import { readStorageChoice, remember, STORAGE_KEY, storageChoices, WAITLIST_URL, type StorageId } from './onboardingLogic';

export interface StorageChoiceProps {
  onChange?: (id: StorageId) => void;
}

/** Where projects live: one card per choice; the choice is stored at once. */
export function StorageChoice({ onChange }: StorageChoiceProps) {
  const [choice, setChoice] = useState<StorageId>(() => readStorageChoice());

  function choose(id: StorageId) {
    setChoice(id);
    remember(STORAGE_KEY, id);
    onChange?.(id);
  }

  return (
    <fieldset className="storage-choice">
      <legend>Where should your projects live?</legend>
      <div className="storage-cards">
        {storageChoices.map((row) => {
          const on = choice === row.id;
          return (
            <label key={row.id} className={`storage-card${on ? ' on' : ''}${row.soon ? ' soon' : ''}`}>
              <input
                type="radio"
                name="storage"
                value={row.id}
                checked={on}
                disabled={row.soon}
                onChange={() => choose(row.id)}
              />
              <span className="storage-title">
                {row.title}
                {row.id === 'local' && <span className="pill">Default</span>}
              </span>
              <span className="storage-price">
                {row.price}
                {row.soon && ' · coming soon'}
              </span>
              <span className="storage-body">{row.body}</span>
              {row.soon && (
                <a href={WAITLIST_URL} target="_blank" rel="noreferrer noopener">
                  Join the waitlist
                </a>
              )}
            </label>
          );
        })}
      </div>
      {choice === 'github' && (
        <p className="hint">
          After setup, open Connections and use Push to GitHub. You pick the projects each time; nothing is pushed on
          its own.
        </p>
      )}
    </fieldset>
  );
}
