// Shows the clipboard's text at start, and copies the field's text with the button; a URL
// handed to the app (clipboard-host run APP 'clipboard:copy?text=...') copies its text. The
// example's story waits for the log lines.
function copyToClipboard(text) {
  return veyra.clipboard.writeText(text).then(function () { console.log('clipboard written: ' + text); });
}

// The host calls this with each URL the app is asked to open.
function handleOpenURL(url) {
  var text = new URL(url).searchParams.get('text');
  if (text !== null) copyToClipboard(text);
}

document.addEventListener('deviceready', function () {
  var read = document.getElementById('read');
  var field = document.getElementById('text');
  document.getElementById('write').addEventListener('click', function () { copyToClipboard(field.value); });
  veyra.clipboard.readText().then(function (text) {
    read.textContent = text === null ? '(no text)' : text;
    console.log('clipboard read: ' + text);
  }, function (error) { console.log('clipboard failed: ' + error); });
});
