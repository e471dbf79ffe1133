import { useEffect, useState } from 'react';
import { useMutation } from '@/core/lib/useMutation';
import { useResource } from '@/core/lib/useResource';
import { Button, Card, CardContent, CardDescription, CardHeader, CardTitle, TableHead } from '@/core/ui';
import { ErrorBanner, SuccessBanner } from '@/core/ui/Feedback';
import { notificationsApi, type NotificationPreference } from './api';

/** How the member hears of each kind of notification: in the app, by e-mail, both or neither. */
export function NotificationPreferencesCard() {
  const loaded = useResource((signal) => notificationsApi.preferences(signal), [], {
    errorMessage: 'Failed to load the preferences',
  });
  const [choices, setChoices] = useState<NotificationPreference[]>([]);
  const [saved, setSaved] = useState('');
  const save = useMutation((list: NotificationPreference[]) => notificationsApi.savePreferences(list), [], {
    errorMessage: 'Failed to save the preferences',
  });
  useEffect(() => {
    if (loaded.data) setChoices(loaded.data);
  }, [loaded.data]);

  const set = (category: string, field: 'in_app' | 'email', value: boolean) => {
    setSaved('');
    setChoices((list) => list.map((p) => (p.category === category ? { ...p, [field]: value } : p)));
  };
  const submit = async () => {
    const result = await save.run(choices);
    if (!result.ok) return;
    setChoices(result.value);
    setSaved('Preferences saved');
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>Preferences</CardTitle>
        <CardDescription>Choose how you hear of each kind of notification.</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        <ErrorBanner message={loaded.error ?? save.error} />
        <SuccessBanner message={saved} />
        <table className="w-full text-sm">
          <TableHead columns={['Kind', 'In the app', 'By e-mail']} cellClassName="px-3 py-2" />
          <tbody>
            {choices.map((p) => (
              <tr key={p.category} className="border-t border-border">
                <td className="px-3 py-2">{p.label}</td>
                {(['in_app', 'email'] as const).map((field) => (
                  <td key={field} className="px-3 py-2">
                    <input
                      type="checkbox"
                      aria-label={`${p.label}: ${field === 'in_app' ? 'in the app' : 'by e-mail'}`}
                      checked={p[field]}
                      onChange={(event) => set(p.category, field, event.target.checked)}
                    />
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
        <Button onClick={() => void submit()} disabled={save.pending || choices.length === 0}>
          Save preferences
        </Button>
      </CardContent>
    </Card>
  );
}
