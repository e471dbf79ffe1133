import { useEntity } from '@/core/lib/useEntity';
import { useMutation } from '@/core/lib/useMutation';
import { ErrorBanner } from '@/core/ui/Feedback';
import { clientRemindersApi } from './api';

type Id = string | number;

/** Whether this client gets payment reminders; the choice is saved as soon as it changes. */
export default function ClientReminderSwitch({ portfolioId, clientId }: { portfolioId: Id; clientId: Id }) {
  const choice = useEntity(['client', portfolioId, clientId, 'reminders'], () => clientRemindersApi.get(portfolioId, clientId));
  const change = useMutation(
    (optedOut: boolean) => clientRemindersApi.set(portfolioId, clientId, optedOut),
    [portfolioId, clientId],
    {
      errorMessage: 'Failed to change the reminder choice',
    },
  );
  const toggle = async (remind: boolean) => {
    const result = await change.run(!remind);
    if (result.ok) choice.setData(() => result.value);
  };
  return (
    <div className="flex flex-col gap-1">
      <label className="flex items-center gap-2 text-sm">
        <input
          type="checkbox"
          checked={choice.data === false}
          disabled={choice.data === undefined || change.pending}
          onChange={(e) => void toggle(e.target.checked)}
        />
        Payment reminders
      </label>
      <ErrorBanner message={change.error ?? choice.error} />
    </div>
  );
}
