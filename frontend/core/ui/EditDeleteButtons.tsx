import { Pencil, Trash2 } from 'lucide-react';
import { Button } from './Button';

/** A row's edit and delete icon buttons, named after the row for screen readers. */
export function EditDeleteButtons({
  name,
  onEdit,
  onDelete,
  deleteDisabled,
}: {
  name: string;
  onEdit: () => void;
  onDelete: () => void;
  deleteDisabled?: boolean;
}) {
  return (
    <>
      <Button size="icon" variant="ghost" aria-label={`Edit ${name}`} onClick={onEdit}>
        <Pencil className="h-4 w-4" aria-hidden="true" />
      </Button>
      <Button size="icon" variant="ghost" aria-label={`Delete ${name}`} disabled={deleteDisabled} onClick={onDelete}>
        <Trash2 className="h-4 w-4" aria-hidden="true" />
      </Button>
    </>
  );
}
