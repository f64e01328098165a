import { useParams } from 'react-router';
import { EmptyState } from '../../shell/states';
import { Topbar } from '../../shell/Topbar';

export function Brief() {
  const { slug } = useParams();
  return (
    <>
      <Topbar title="Brief preview" crumb={slug} />
      <div className="page">
        <EmptyState title="The brief preview is coming">
          The exact brief an AI receives for this project will show here, with its size budget.
        </EmptyState>
      </div>
    </>
  );
}
